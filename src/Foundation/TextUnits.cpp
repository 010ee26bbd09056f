/*
 * Counts and truncates text by grapheme cluster using Qt's boundary finder, and formats and
 * creates UUIDs.
 */
#include "Foundation/TextUnits.h"

#include <QTextBoundaryFinder>

namespace vintrel::text {

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Counts the boundaries after position 0, one for each cluster.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    qsizetype position = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        // If the text has fewer clusters than asked for, the whole text is returned; for example,
        // count 5 on "ab" gives "ab".
        if (next == -1)
            return text;
        position = next;
        ++taken;
    }
    return text.left(position);
}

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QUuid newUuid()
{
    return QUuid::createUuid();
}

} // namespace vintrel::text
