/*
 * Shows one backdrop colour as a ColorWell fixed at the left, with the hex text from the supplied
 * callback on a faint rounded plate beside it. The text is read only in refresh(), which the owner
 * calls after a change. The chip keeps the last text read in m_shown and paints from that.
 */
#include "Editor/BackdropColorChip.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Editor/ColorWell.h"

#include <QFontMetrics>
#include <QPainter>

namespace vintrel {

namespace {

constexpr int chipSpacing = 8;
constexpr int chipHorizontalPadding = 8;
constexpr int chipVerticalPadding = 6;

QFont hexFont()
{
    return designFont::monospaced(11, QFont::Medium);
}

} // namespace

BackdropColorChip::BackdropColorChip(Binding<QColor> color, std::function<QString()> hex,
                                     QWidget *parent)
    : QWidget(parent), m_hex(std::move(hex)), m_well(new ColorWell(std::move(color), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The well is a child widget placed at the top-left without a layout. plateRect() starts after
    // the well's side plus chipSpacing.
    m_well->move(0, 0);
    refresh();
}

void BackdropColorChip::refresh()
{
    const QString hex = m_hex();
    m_well->QWidget::update();
    // The well is repainted on every call; the chip itself only when the text differs from what it
    // shows.
    if (hex == m_shown)
        return;
    m_shown = hex;
    QWidget::update();
}

QSize BackdropColorChip::sizeHint() const
{
    const QFontMetrics metrics(hexFont());
    // Leaves room for "#MMMMMM", a hash and six of a wide letter, so a six-digit hex fits without
    // being cut.
    return QSize(ColorWell::side + chipSpacing + 2 * chipHorizontalPadding +
                     metrics.horizontalAdvance(QStringLiteral("#MMMMMM")),
                 ColorWell::side);
}

QSize BackdropColorChip::minimumSizeHint() const
{
    // Leaves no room for text at all; paintEvent elides whatever does not fit.
    return QSize(ColorWell::side + chipSpacing + 2 * chipHorizontalPadding, ColorWell::side);
}

QRectF BackdropColorChip::plateRect() const
{
    const QFontMetrics metrics(hexFont());
    const qreal height = metrics.height() + 2 * chipVerticalPadding;
    const qreal left = ColorWell::side + chipSpacing;
    // The plate is one text line tall plus padding above and below. It is centred in the widget's
    // height and runs to the right edge.
    return QRectF(left, (this->height() - height) / 2, width() - left, height);
}

void BackdropColorChip::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = plateRect();
    painter.fillPath(continuousCorners::roundedRect(plate, 8), DesignColors::primary(scheme, 0.05));
    painter.setFont(hexFont());
    painter.setPen(DesignColors::secondary(scheme));
    const QRectF text = plate.adjusted(chipHorizontalPadding, 0, -chipHorizontalPadding, 0);
    // The text is elided on the right to the plate's width less its padding on both sides.
    painter.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(hexFont()).elidedText(m_shown, Qt::ElideRight, int(text.width())));
}

} // namespace vintrel
