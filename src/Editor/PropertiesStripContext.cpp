// The strip's per-kind controls: the styles of what the tool draws or the selection holds,
// and the counter, ruler and crop actions.

#include "Editor/PropertiesStrip.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoChromeMenuLabel.h"
#include "Design/Controls/PeltoIconSegment.h"
#include "Design/Controls/PeltoToolChip.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Editor/EditorMenuButton.h"
#include "Editor/EditorView.h"

#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QSlider>

#include <cmath>

namespace vintrel {

namespace {

using K = AnnotationKind;
// The blur slider runs from 0 to 1000, mapped linearly onto the view's blur-strength range.
constexpr int sliderSteps = 1000;

// A segmented picker over an enumeration's cases in declaration order, by symbol.
template <typename E>
PeltoIconSegment *enumSegment(const QString &name, const QString &label, const QString &tooltip,
                              std::function<void(E)> choose)
{
    QList<PeltoIconSegment::Item> items;
    // Each item's value is the case cast to int, and `picked` casts it back to E. The cases come
    // in the order allCases() gives.
    for (const E value : allCases<E>())
        items.append({QVariant(int(value)), enumSymbol(value)});
    auto *picker = new PeltoIconSegment(label, items);
    picker->setObjectName(name);
    picker->setToolTip(tooltip);
    picker->setFocusPolicy(Qt::NoFocus);
    // The picker is the connection's context, so the connection ends with the picker.
    QObject::connect(picker, &PeltoIconSegment::picked, picker,
                     [choose](const QVariant &value) { choose(E(value.toInt())); });
    return picker;
}

// A segmented picker over two Booleans, in the order given.
PeltoIconSegment *flagSegment(const QString &name, const QString &label, const QString &tooltip,
                              bool firstValue, const QString &firstSymbol,
                              const QString &secondSymbol, std::function<void(bool)> choose)
{
    // The first segment carries `firstValue` and the second its negation. Units passes false, so
    // its first segment means pixels; Bubble passes true.
    auto *picker = new PeltoIconSegment(
        label, {{QVariant(firstValue), firstSymbol}, {QVariant(!firstValue), secondSymbol}});
    picker->setObjectName(name);
    picker->setToolTip(tooltip);
    picker->setFocusPolicy(Qt::NoFocus);
    QObject::connect(picker, &PeltoIconSegment::picked, picker,
                     [choose](const QVariant &value) { choose(value.toBool()); });
    return picker;
}

PeltoToolChip *contextChip(const QString &name, const QString &symbol, const QString &tooltip)
{
    auto *button = new PeltoToolChip(symbol);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QIcon symbolIcon(const QString &symbol, const QColor &color)
{
    // 32 × 32 pixels at ratio 2 make a 16 × 16 point icon, with the 14-point glyph set 1 point in
    // from the edge.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    peltoSymbols::paint(painter, symbol, QRectF(1, 1, 14, 14), color);
    return QIcon(pixmap);
}

double sliderToStrength(int position)
{
    // The top position returns the maximum itself, not the result of the sum below.
    if (position >= sliderSteps)
        return EditorView::maximumBlurStrength; // the end is exact
    // Linear: position 500 gives the midpoint of the minimum and maximum strengths.
    return EditorView::minimumBlurStrength +
           (EditorView::maximumBlurStrength - EditorView::minimumBlurStrength) * position /
               sliderSteps;
}

int strengthToSlider(double strength)
{
    const double t = (strength - EditorView::minimumBlurStrength) /
                     (EditorView::maximumBlurStrength - EditorView::minimumBlurStrength);
    // The inverse of sliderToStrength, clamped: a strength below the minimum maps to 0, and one
    // above the maximum maps to 1000.
    return int(std::lround(std::clamp(t, 0.0, 1.0) * sliderSteps));
}

} // namespace

QStringList PropertiesStrip::contextStructure() const
{
    const EditorView &view = m_view;
    const EditorTool tool = view.tool();
    QStringList names;
    // Every group tests its own condition; several may show at once.
    if (view.selectedIsArrow()) {
        names << QStringLiteral("arrowType");
        // Caps are offered only for the classic arrow.
        if (view.selectedArrowIsClassic())
            names << QStringLiteral("startCap") << QStringLiteral("endCap");
        names << QStringLiteral("pathMenu");
    }
    if (view.selectedIsShape()) {
        names << QStringLiteral("shapeFill");
        // Corners appear when the rectangle tool is active, or when any selected note is a
        // rectangle. The loop stops at the first selected rectangle.
        bool rectangle = tool == EditorTool::rectangle;
        if (!rectangle) {
            const QSet<QUuid> &selection = view.model().selectedAnnotationIDs();
            for (const Annotation &note : view.model().annotations()) {
                if (note.kind == K::rectangle && selection.contains(note.id)) {
                    rectangle = true;
                    break;
                }
            }
        }
        if (rectangle)
            names << QStringLiteral("corners");
        names << QStringLiteral("shapeCorrection");
    }
    if (view.selectedIsCounter())
        names << QStringLiteral("reassign");
    if (view.selectedIsRuler())
        names << QStringLiteral("units");
    if (view.selectedIsConceal()) {
        names << QStringLiteral("effect");
        // Blur gets its strength slider and erase gets its match chip; pixelate gets neither.
        if (view.concealType() == ConcealType::blur)
            names << QStringLiteral("blurStrength");
        if (view.concealType() == ConcealType::erase)
            names << QStringLiteral("matchBackground");
    }
    if (view.selectedIsSpotlight())
        names << QStringLiteral("spotlightShape");
    // The crop tool offers Uncrop only while the model can undo a crop.
    if (tool == EditorTool::crop && view.model().canUncrop())
        names << QStringLiteral("uncropChip");
    if (view.selectedIsText())
        names << QStringLiteral("bubble") << QStringLiteral("textFace")
              << QStringLiteral("textSize");
    // Dash is offered for the classic arrow, the rectangle, oval and line tools, or a selection
    // with a dashable note that is not an arrow.
    if (view.selectedArrowIsClassic() || tool == EditorTool::rectangle ||
        tool == EditorTool::oval || tool == EditorTool::line || view.selectedHasDashableNonArrow())
        names << QStringLiteral("dash");
    return names;
}

QWidget *PropertiesStrip::makeContextControl(const QString &name)
{
    EditorView &view = m_view;
    AppModel &model = view.model();
    if (name == QLatin1String("arrowType"))
        return enumSegment<ArrowType>(name, QStringLiteral("Arrow"), tr("Arrow style"),
                                      [&view](ArrowType v) { view.setArrowType(v); });
    if (name == QLatin1String("startCap"))
        return enumSegment<ArrowCap>(name, QStringLiteral("Start"), tr("Start cap"),
                                     [&view](ArrowCap v) { view.setStartCap(v); });
    if (name == QLatin1String("endCap"))
        return enumSegment<ArrowCap>(name, QStringLiteral("End"), tr("End cap"),
                                     [&view](ArrowCap v) { view.setEndCap(v); });
    if (name == QLatin1String("pathMenu")) {
        auto *menu = new EditorMenuButton(
            new PeltoChromeMenuLabel(enumSymbol(view.pathStyle()), std::nullopt),
            [&view, this](QMenu &menu) {
                auto *group = new QActionGroup(&menu);
                // Icons are tinted with the strip's text colour at the time the menu is filled.
                const QColor ink = palette().color(QPalette::WindowText);
                for (const ArrowPathStyle style : allCases<ArrowPathStyle>()) {
                    QAction *row =
                        menu.addAction(symbolIcon(enumSymbol(style), ink), enumLabel(style));
                    row->setCheckable(true);
                    row->setChecked(style == view.pathStyle());
                    group->addAction(row);
                    connect(row, &QAction::triggered, &menu,
                            [&view, style] { view.setPathStyle(style); });
                }
            });
        menu->setObjectName(name);
        menu->setToolTip(tr("Path curve"));
        return menu;
    }
    if (name == QLatin1String("shapeFill"))
        return enumSegment<ShapeFill>(name, QStringLiteral("Fill"), tr("Fill"),
                                      [&view](ShapeFill v) { view.setShapeFill(v); });
    if (name == QLatin1String("corners"))
        return enumSegment<RectangleStyle>(
            name, QStringLiteral("Corners"), tr("Rounded or basic corners"),
            [&view](RectangleStyle v) { view.setRectangleStyle(v); });
    if (name == QLatin1String("shapeCorrection")) {
        auto *button = contextChip(name, QStringLiteral("wand.and.stars"), tr("Shape correction"));
        connect(button, &QAbstractButton::clicked, this,
                [&view] { view.setShapeCorrection(!view.shapeCorrection()); });
        return button;
    }
    if (name == QLatin1String("reassign")) {
        // A compact text button, not a chip.
        auto *button = PeltoButton::make<PeltoCompactButtonStyle>(tr("Reassign"));
        button->setObjectName(name);
        button->setToolTip(tr("Renumber step counters"));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this,
                [&model] { model.reassignCounterSteps(); });
        return button;
    }
    if (name == QLatin1String("units"))
        // Pixels first; the choice goes to the preference only.
        return flagSegment(name, QStringLiteral("Units"), tr("Points or bitmap pixels"), false,
                           QStringLiteral("square.grid.3x3"), QStringLiteral("textformat.size"),
                           [](bool points) { CapturePreferences::setShowLogicalPixels(points); });
    if (name == QLatin1String("effect"))
        return enumSegment<ConcealType>(name, QStringLiteral("Effect"),
                                        tr("Blur, pixelate, or erase"),
                                        [&view](ConcealType v) { view.setConcealType(v); });
    if (name == QLatin1String("blurStrength")) {
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(name);
        slider->setToolTip(tr("Blur strength"));
        slider->setFocusPolicy(Qt::NoFocus);
        slider->setFixedWidth(100);
        slider->setRange(0, sliderSteps);
        // The slider starts at the view's current strength. Every value change then writes the
        // strength back through sliderToStrength.
        slider->setValue(strengthToSlider(view.blurStrength()));
        connect(slider, &QSlider::valueChanged, this,
                [&view](int position) { view.setBlurStrength(sliderToStrength(position)); });
        return slider;
    }
    if (name == QLatin1String("matchBackground")) {
        auto *button = contextChip(name, QStringLiteral("circle.lefthalf.filled"),
                                   tr("Match surrounding pixels"));
        connect(button, &QAbstractButton::clicked, this, [&view] { view.matchEraseBackground(); });
        return button;
    }
    if (name == QLatin1String("spotlightShape"))
        return enumSegment<SpotlightShape>(
            name, QStringLiteral("Shape"), tr("Rounded rectangle or oval"),
            [&view](SpotlightShape v) { view.setSpotlightShape(v); });
    if (name == QLatin1String("uncropChip")) {
        auto *button = contextChip(name, QStringLiteral("arrow.uturn.backward"), tr("Uncrop"));
        connect(button, &QAbstractButton::clicked, this, [&model] { model.uncrop(); });
        return button;
    }
    if (name == QLatin1String("bubble"))
        return flagSegment(name, QStringLiteral("Bubble"), tr("Speech bubble or plain text"), true,
                           QStringLiteral("character.textbox"), QStringLiteral("textformat"),
                           [&view](bool on) { view.setTextBubble(on); });
    if (name == QLatin1String("textFace"))
        return enumSegment<MarkupTextStyle>(
            name, QStringLiteral("Text"), tr("Sans or goofy"),
            [&view](MarkupTextStyle v) { view.setMarkupTextStyle(v); });
    if (name == QLatin1String("textSize")) {
        auto *menu = new EditorMenuButton(
            new PeltoChromeMenuLabel(QStringLiteral("textformat.size"),
                                     QString::number(std::int64_t(std::trunc(view.fontSize())))),
            [&view](QMenu &menu) {
                auto *group = new QActionGroup(&menu);
                for (const double size : EditorView::textSizes()) {
                    QAction *row = menu.addAction(QString::number(std::int64_t(std::trunc(size))) +
                                                  QStringLiteral(" pt"));
                    row->setCheckable(true);
                    row->setChecked(size == view.fontSize());
                    group->addAction(row);
                    QObject::connect(row, &QAction::triggered, &menu,
                                     [&view, size] { view.setFontSize(size); });
                }
            });
        menu->setObjectName(name);
        return menu;
    }
    if (name == QLatin1String("dash"))
        return enumSegment<LineDashStyle>(name, QStringLiteral("Dash"), tr("Stroke dash"),
                                          [&view](LineDashStyle v) { view.setDashStyle(v); });
    // An unknown name yields nullptr, and addControl() then skips it.
    return nullptr;
}

void PropertiesStrip::updateContextValue(QWidget *control)
{
    const EditorView &view = m_view;
    const QString name = control->objectName();
    // Pickers are matched by type first, then by name, to find the value to show.
    if (auto *picker = qobject_cast<PeltoIconSegment *>(control)) {
        QVariant value;
        if (name == QLatin1String("arrowType"))
            value = int(view.arrowType());
        else if (name == QLatin1String("startCap"))
            value = int(view.startCap());
        else if (name == QLatin1String("endCap"))
            value = int(view.endCap());
        else if (name == QLatin1String("shapeFill"))
            value = int(view.shapeFill());
        else if (name == QLatin1String("corners"))
            value = int(view.rectangleStyle());
        else if (name == QLatin1String("units"))
            value = CapturePreferences::showLogicalPixels();
        else if (name == QLatin1String("effect"))
            value = int(view.concealType());
        else if (name == QLatin1String("spotlightShape"))
            value = int(view.spotlightShape());
        else if (name == QLatin1String("bubble"))
            value = view.textBubble();
        else if (name == QLatin1String("textFace"))
            value = int(view.markupTextStyle());
        else if (name == QLatin1String("dash"))
            value = int(view.dashStyle());
        // The selection is set only when it differs from the shown one.
        if (picker->selection() != value)
            picker->setSelection(value);
        return;
    }
    if (name == QLatin1String("pathMenu")) {
        auto *label =
            static_cast<PeltoChromeMenuLabel *>(static_cast<EditorMenuButton *>(control)->face());
        const QString symbol = enumSymbol(view.pathStyle());
        if (label->systemImage() != symbol)
            label->setSystemImage(symbol);
    } else if (name == QLatin1String("textSize")) {
        // Shows the font size truncated, as the menu's face showed it when built.
        setMenuTitle(control, QString::number(std::int64_t(std::trunc(view.fontSize()))));
    } else if (name == QLatin1String("shapeCorrection")) {
        static_cast<PeltoToolChip *>(control)->setSelected(view.shapeCorrection());
    } else if (name == QLatin1String("matchBackground")) {
        static_cast<PeltoToolChip *>(control)->setSelected(view.eraseMatchesBackground());
    } else if (name == QLatin1String("blurStrength")) {
        auto *slider = static_cast<QSlider *>(control);
        const int position = strengthToSlider(view.blurStrength());
        // A slider being dragged is left alone. Signals are blocked, so this sync does not call
        // setBlurStrength and round the stored strength through the slider's steps.
        if (slider->value() != position && !slider->isSliderDown()) {
            const QSignalBlocker quiet(slider);
            slider->setValue(position);
        }
    }
}

} // namespace vintrel
