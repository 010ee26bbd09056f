#pragma once

#include <QString>

namespace vintrel {

// One line split into its leading spaces and tabs, its content and its trailing spaces and
// tabs; the three joined give the line back. Only U+0020 and U+0009 count as layout, each as
// a whole character (a space carrying a combining mark is content), so a no-break space or a
// carriage return belongs to the content. A blank line is all `leading`.
struct LayoutPart {
    QString leading;
    QString content;
    QString trailing;

    LayoutPart() = default;
    explicit LayoutPart(const QString &line);

    friend bool operator==(const LayoutPart &, const LayoutPart &) = default;
};

} // namespace vintrel
