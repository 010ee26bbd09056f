#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace vintrel::textWrap {

// `text` broken into lines no wider than `width` in `font`: at word boundaries, and anywhere
// within a word (a long path) that a line cannot hold. A name in quotes (“/home/…”) breaks
// after its slashes where it can, and its quotes stay with its first and last segments. Line
// breaks in the text start a new line. With `maxLines` above 0 at most that many lines come back,
// and when text is left over the last one holds all the rest, elided by `elide` to the width:
// ElideLeft keeps the end of a message, where a reason usually stands. Each line is trimmed. GUI
// thread.
QStringList lines(const QString &text, const QFont &font, qreal width, int maxLines = 0,
                  Qt::TextElideMode elide = Qt::ElideRight);

} // namespace vintrel::textWrap
