#pragma once

#include <QString>
#include <QUuid>

namespace vintrel::text {

// Counts user-perceived characters: an emoji with modifiers or a letter with combining marks
// counts once.
qsizetype graphemeCount(const QString &text);
// The first `count` user-perceived characters; never splits a cluster.
QString graphemePrefix(const QString &text, qsizetype count);
// A UUID as upper-case text without braces, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
QString uuidText(const QUuid &uuid);
QUuid newUuid();

} // namespace vintrel::text
