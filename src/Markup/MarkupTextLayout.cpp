/*
 * Lays out markup text once, in the constructor, on a 72 dpi device so font points equal canvas
 * units. It keeps the QTextLayout for later line counts and drawing. Newlines become Unicode line
 * separators so the text stays one paragraph. Lines stack from y = 0 with leading included, and
 * the recorded size is the widest line's natural width by the summed line heights.
 */
#include "Markup/MarkupTextLayout.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vintrel {

namespace {

// Fonts are resolved for a 72 dpi device, so a font of N points is N units high in the
// canvas's point coordinates, whatever the screen's resolution.
QPaintDevice *pointDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 dots per inch is 72 / 0.0254, about 2835 dots per meter.
        const int dotsPerMeter = qRound(72 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

} // namespace

MarkupTextLayout::MarkupTextLayout(const QString &text, const QFont &font,
                                   std::optional<double> wrapWidth)
{
    QString laid = text;
    // Replacing CRLF before a lone LF turns each pair into one separator rather than a stray CR
    // plus a separator.
    laid.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout = std::make_unique<QTextLayout>(laid, font, pointDevice());
    QTextOption option;
    option.setWrapMode(wrapWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                 : QTextOption::ManualWrap);
    option.setUseDesignMetrics(true);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);

    // Without a wrap width, lines get 1e7 units, so only the separators break them. A negative
    // wrap width is treated as 0.
    const double lineWidth = wrapWidth ? std::max(*wrapWidth, 0.0) : 1e7;
    double y = 0;
    double widest = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The natural width, not the set line width, is used so the size hugs the text.
        widest = std::max(widest, line.naturalTextWidth());
    }
    m_layout->endLayout();
    m_size = Size(widest, y);
}

MarkupTextLayout::~MarkupTextLayout() = default;

int MarkupTextLayout::lineCount() const
{
    return m_layout->lineCount();
}

void MarkupTextLayout::draw(QPainter &painter, double boxWidth, Qt::Alignment alignment,
                            const QColor &color) const
{
    painter.save();
    painter.setPen(color);
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        double x = 0;
        // Lines are left-aligned unless horizontal centring is asked for, and other alignment
        // flags have no effect here. A line wider than the box gets a negative x.
        if (alignment & Qt::AlignHCenter)
            x = (boxWidth - line.naturalTextWidth()) / 2;
        line.draw(&painter, QPointF(x, 0));
    }
    painter.restore();
}

} // namespace vintrel
