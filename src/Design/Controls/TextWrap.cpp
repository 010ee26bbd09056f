#include "Design/Controls/TextWrap.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace vintrel::textWrap {

QStringList lines(const QString &text, const QFont &font, qreal width, int maxLines,
                  Qt::TextElideMode elide)
{
    QStringList result;
    if (text.isEmpty())
        return result;
    QString plain = text;
    plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(plain, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        if (maxLines > 0 && result.size() == maxLines - 1) {
            const QString rest =
                plain.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            result.append(QFontMetricsF(font).elidedText(rest.trimmed(), elide, width));
            break;
        }
        result.append(plain.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

} // namespace vintrel::textWrap
