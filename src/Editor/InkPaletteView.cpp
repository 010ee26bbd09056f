/*
 * Builds the ink palette, its preset swatches and the test for when a patch of ink needs an extra
 * outline. The palette reads and writes a colour it does not own through an InkBinding.
 * inkChanged() is its one entry point for outside changes: it re-marks the selected swatch and,
 * while the palette is shown, reports a colour that differs from m_seen. Swatches send clicks and
 * hovers back through the lambdas the constructor gives them. A hover sets the text that
 * paintEvent draws between the grid and the Custom button. The custom picker is made on first use
 * and reused after that.
 */
#include "Editor/InkPaletteView.h"

#include "Design/Controls/PeltoButton.h"
#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoMotion.h"
#include "Editor/EditorPopover.h"
#include "Markup/HexColor.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace vintrel {

namespace {

// The painted square. The widget is 40 across (sizeHint), and the hover growth of 8 per cent takes
// 36 to about 38.9, so the grown square still fits.
constexpr int inkSwatchSide = 36;
constexpr qreal swatchRadius = 8;

// Monospace, so every readout of the same length takes the same width as the pointer moves from
// swatch to swatch.
QFont readoutFont()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

const std::vector<QColor> &InkPaletteView::defaults()
{
    // Made once, on first use; C++ makes the first use thread-safe.
    static const std::vector<QColor> colors = [] {
        std::vector<QColor> made;
        // Grid order follows this list: the preset at index i sits at row i / 4, column i % 4.
        for (const char *hex : {"#FE0000", "#AF52DE", "#FFD60A", "#FF375F", "#30D158", "#64D2FF",
                                "#1C1C1E", "#F2EDE4"})
            made.push_back(colorFromPeltoHex(QString::fromLatin1(hex)));
        return made;
    }();
    return colors;
}

// m_seen starts as the bound colour, so the inkChanged() at the end of the constructor reports
// nothing; the palette is not yet visible in any case.
InkPaletteView::InkPaletteView(InkBinding ink, std::function<void(const QColor &)> onChange,
                               QWidget *parent)
    : QWidget(parent), m_ink(std::move(ink)), m_onChange(std::move(onChange)), m_seen(m_ink.get())
{
    setObjectName(QStringLiteral("inkPalette"));
    setFixedWidth(paletteWidth);
    auto *column = new QVBoxLayout(this);
    // The grid (4 × 36 and three gaps of 8) is 168 wide: 10 at the sides keeps it centred.
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(10);
    auto *grid = new QGridLayout;
    grid->setSpacing(4); // each swatch keeps 2 of room around its 36 to grow into
    grid->setContentsMargins(0, 0, 0, 0);
    // Eight presets at four per row give two rows. For example, index 5 lands at row 1, column 1.
    int index = 0;
    for (const QColor &preset : defaults()) {
        // A click hands the preset straight to m_onChange and does not write the binding. The
        // selection ring moves only once the owner stores the colour and calls inkChanged().
        auto *swatch = new InkSwatchButton(
            preset, [this, preset] { m_onChange(preset); },
            [this, preset](bool inside) {
                setHovered(inside ? std::optional(preset) : std::nullopt);
            });
        m_swatches.push_back(swatch);
        grid->addWidget(swatch, index / 4, index % 4);
        ++index;
    }
    column->addLayout(grid);
    column->addSpacing(18); // the readout line, painted
    // With no focus, pressing Custom leaves the keyboard focus where it was.
    auto *custom = PeltoButton::make<PeltoCompactButtonStyle>(tr("Custom"));
    custom->setObjectName(QStringLiteral("customColor"));
    custom->setFocusPolicy(Qt::NoFocus);
    connect(custom, &QAbstractButton::clicked, this, &InkPaletteView::openCustomPicker);
    column->addWidget(custom, 0, Qt::AlignHCenter);
    // Marks the swatch that matches the current ink. Because m_seen already equals the ink, this
    // call reports nothing.
    inkChanged();
}

InkPaletteView::~InkPaletteView() = default;

// Without the reset below, a bound colour changed while the palette was hidden, with no
// inkChanged() call, would be reported by the first inkChanged() after it opens.
void InkPaletteView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opening the palette reports nothing: what the ink is now is the starting point.
    m_seen = m_ink.get();
}

void InkPaletteView::inkChanged()
{
    // Swatches are matched by their peltoHex text rather than by QColor equality, so any colour
    // that prints as a preset's hex marks that preset.
    const QColor ink = m_ink.get();
    const QString inkHex = peltoHex(ink);
    for (InkSwatchButton *swatch : m_swatches)
        swatch->setSelected(peltoHex(swatch->color()) == inkHex);
    update();
    if (ink == m_seen)
        return;
    // m_seen moves even while the palette is hidden, so a change made while it is closed is never
    // reported later.
    m_seen = ink;
    if (isVisible())
        m_onChange(ink);
}

QString InkPaletteView::readout() const
{
    // m_hovered is set only by swatch hover reports, so the text falls back to the bound colour
    // once the pointer leaves a swatch.
    return peltoHex(m_hovered ? *m_hovered : m_ink.get());
}

void InkPaletteView::setHovered(std::optional<QColor> color)
{
    // The last report wins: leaving any swatch clears it.
    m_hovered = color;
    update();
}

void InkPaletteView::openCustomPicker()
{
    // The picker is made once and kept as a child; later opens reuse it.
    if (!m_picker) {
        // A child of the palette's window, so pressing in it does not dismiss the palette.
        m_picker = new QColorDialog(m_ink.get(), this);
        m_picker->setWindowTitle(tr("Custom"));
        // With no buttons there is no OK or Cancel: every move in the picker is applied at once
        // through currentColorChanged.
        m_picker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        m_picker->setOption(QColorDialog::ShowAlphaChannel, false);
        connect(m_picker, &QColorDialog::currentColorChanged, this, [this](const QColor &color) {
            // The picker writes the bound colour; the change reaches the handler through
            // inkChanged(), once per change.
            QColor opaque = color;
            // Alpha is forced to 255, so the picker only ever writes an opaque ink.
            opaque.setAlpha(255);
            m_ink.set(opaque);
            inkChanged();
        });
    } else {
        // A reused picker is brought to the ink as it is now, which may have changed since it was
        // last open.
        m_picker->setCurrentColor(m_ink.get());
    }
    // Show, raise and activate together bring forward a picker that is already open behind another
    // window.
    m_picker->show();
    m_picker->raise();
    m_picker->activateWindow();
}

void InkPaletteView::paintEvent(QPaintEvent *)
{
    // The readout line sits in the gap left between the grid and the Custom button.
    QWidget *custom = findChild<QWidget *>(QStringLiteral("customColor"));
    if (!custom || m_swatches.empty())
        return;
    // QRect::bottom() is the last row inside the swatch, hence + 1. The line is inset 8 from this
    // edge and 8 from the Custom button's top, which gives the - 16 in its height.
    const qreal top = m_swatches.back()->geometry().bottom() + 1;
    const QRectF line(0, top + 8, paletteWidth, custom->geometry().top() - top - 16);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(readoutFont());
    painter.setPen(DesignColors::secondary(designContext::scheme(this)));
    painter.drawText(line, Qt::AlignCenter, readout());
}

// ---- A preset swatch ----

InkSwatchButton::InkSwatchButton(const QColor &color, std::function<void()> onSelect,
                                 std::function<void(bool)> onHoverChange, QWidget *parent)
    : QWidget(parent), m_color(color), m_onSelect(std::move(onSelect)),
      m_onHoverChange(std::move(onHoverChange)),
      m_grow(new AnimatedValue(0, this, [this] { update(); }))
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setToolTip(peltoHex(color));
    setAccessibleName(peltoHex(color));
}

void InkSwatchButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

// The test compares hex text, so only a colour that prints as that preset loses the 0.08 black
// shadow.
qreal InkSwatchButton::shadowOpacity() const
{
    return peltoHex(m_color) == QLatin1String("#1C1C1E") ? 0 : 0.08;
}

void InkSwatchButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    m_grow->animateTo(1, PeltoAnimation::easeOut(0.12));
    m_onHoverChange(true);
    QWidget::enterEvent(event);
}

void InkSwatchButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_grow->animateTo(0, PeltoAnimation::easeOut(0.12));
    m_onHoverChange(false);
    QWidget::leaveEvent(event);
}

void InkSwatchButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Selection happens only when the release lands inside the swatch, so pressing and then
    // dragging off selects nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onSelect();
}

void InkSwatchButton::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // m_grow runs from 0 to 1 on hover, so the scale about the centre runs from 1 to 1.08.
    const qreal scale = 1 + 0.08 * m_grow->value();
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    const QRectF square(centre.x() - inkSwatchSide / 2.0, centre.y() - inkSwatchSide / 2.0,
                        inkSwatchSide, inkSwatchSide);
    // The shadow is the same rounded square moved down 1 and painted first, so only its bottom
    // edge shows below the swatch.
    if (shadowOpacity() > 0)
        painter.fillPath(continuousCorners::roundedRect(square.translated(0, 1), swatchRadius),
                         DesignColors::black(shadowOpacity()));
    painter.fillPath(continuousCorners::roundedRect(square, swatchRadius), m_color);
    // The white ring sits 2 inside the square's edge.
    if (m_selected) {
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            continuousCorners::roundedRect(square.adjusted(2, 2, -2, -2), swatchRadius));
    }
    const qreal opacity = m_selected ? 0.85 : (m_hovered ? 0.45 : 0.18);
    const QColor edge = DesignColors::primary(scheme, opacity);
    // A selected swatch never takes the contrast outline; it gets the 2-wide edge stroke below
    // instead.
    const auto outline =
        m_selected ? std::nullopt : inkOutlineOn(m_color, {EditorPopover::fill(scheme)}, edge);
    // The inside stroke replaces the plain edge, which is why this branch returns early.
    if (outline) {
        continuousCorners::strokeInside(painter, square, swatchRadius, 1, *outline);
        return;
    }
    painter.setPen(QPen(edge, m_selected ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousCorners::roundedRect(square, swatchRadius));
}

std::optional<QColor> inkOutlineOn(const QColor &color, std::initializer_list<QColor> surfaces,
                                   const QColor &edge)
{
    // The outline is not needed when the ink reaches 3:1 contrast against every surface. An empty
    // list also gives none.
    if (std::all_of(surfaces.begin(), surfaces.end(), [&](const QColor &surface) {
            return DesignColors::contrast(color, surface) >= 3.0;
        }))
        return std::nullopt;
    // Each surface moves the outline only as far as it must; all lie on one side of middle grey,
    // so a later move keeps what an earlier one reached.
    QColor outline = DesignColors::over(edge, *surfaces.begin());
    // Every surface, the first included, passes through markOn in list order.
    for (const QColor &surface : surfaces)
        outline = DesignColors::markOn(outline, surface);
    return outline;
}

} // namespace vintrel
