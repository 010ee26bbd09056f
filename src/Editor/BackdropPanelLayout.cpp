// The panel's body: the two toggle cards and the Background, Border and Shadow sections, and
// the refresh that brings every control in line with the model.

#include "Editor/BackdropPanel.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Design/Controls/PeltoGlassToggleCard.h"
#include "Editor/BackdropColorRow.h"
#include "Editor/BackdropCornerStyleRow.h"
#include "Editor/BackdropFillKindList.h"
#include "Editor/BackdropGradientControls.h"
#include "Editor/BackdropImagePickerRow.h"
#include "Editor/BackdropSection.h"
#include "Editor/BackdropSliderRow.h"
#include "Editor/BackdropWallpaperGrid.h"
#include "Rendering/WallpaperPhotos.h"

#include <QVBoxLayout>

namespace vintrel {

// Lays out the scrolled column: the two toggle cards, then the Background, Border and Shadow
// sections, then a stretch. The section builders assign the row members that refresh() later
// reads, so refresh() must not reach past its null check before this has run.
void BackdropPanel::buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("backdropBody"));
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    m_previewCard = new PeltoGlassToggleCard(
        tr("Preview in editor"),
        tr("Show the pretty frame while you edit. Export still follows Apply on export."),
        QStringLiteral("rectangle.on.rectangle"), m_previewInEditor.get());
    // Toggling writes the preview preference and refreshes the whole panel, so every control
    // re-reads the state.
    connect(m_previewCard, &PeltoGlassToggleCard::toggled, this, [this](bool on) {
        m_previewInEditor.set(on);
        refresh();
    });
    m_exportCard = new PeltoGlassToggleCard(
        tr("Apply frame when exporting"), tr("Copy and Save include the padded backdrop."),
        QStringLiteral("square.and.arrow.up"), CapturePreferences::applyFrameOnExport());
    // The card goes through setExportFrame, and refresh() then reads applyFrameOnExport() back
    // into this card, so it shows what the preference holds.
    connect(m_exportCard, &PeltoGlassToggleCard::toggled, this, [this](bool on) {
        setExportFrame(on);
        refresh();
    });
    column->addWidget(m_previewCard);
    column->addWidget(m_exportCard);

    m_background = new BackdropSection(tr("Background"));
    m_background->content()->addWidget(buildBackground());
    m_border = new BackdropSection(tr("Border"));
    m_border->content()->addWidget(buildBorder());
    m_shadow = new BackdropSection(tr("Shadow"));
    m_shadow->content()->addWidget(buildShadow());
    column->addWidget(m_background);
    column->addWidget(m_border);
    column->addWidget(m_shadow);
    // The stretch keeps the sections packed at the top when they are closed or the area is taller
    // than the content.
    column->addStretch(1);
    setWidget(body);
    // The scroll area turns on its widget's fill; the surface behind shows through instead.
    body->setAutoFillBackground(false);
}

namespace {

// A column of a section's rows, 10 points apart.
QVBoxLayout *rowsOf(QWidget *holder)
{
    // No margins here: the section card already insets its content by 14 points.
    auto *rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    return rows;
}

} // namespace

QWidget *BackdropPanel::buildBackground()
{
    using Kind = BackdropSliderRow::Kind;
    auto *holder = new QWidget;
    QVBoxLayout *rows = rowsOf(holder);

    // A percent row over 0..1, so a padding of 0.25 shows as "25%".
    m_padding = new BackdropSliderRow(tr("Padding"), paddingBinding(), 0, 1, Kind::percent);
    // Each control gets a getter on style() and a setter that hands update() a change to apply to
    // the FrameStyle.
    m_fillKinds = new BackdropFillKindList(
        [this] { return style().fill; },
        [this](FrameFillKind kind) { update([kind](FrameStyle &s) { s.fill = kind; }); });

    // Two getter and setter pairs: one for the picked colour, one for the typed hex text.
    m_solidRow = new BackdropColorRow(
        {[this] { return style().solidColor(); },
         [this](QColor c) { update([c](FrameStyle &s) { s.setSolidColor(c); }); }},
        {[this] { return style().solidHex; },
         [this](QString text) {
             // The typed text goes through normalizedHex together with the currently stored hex.
             update([text](FrameStyle &s) { s.solidHex = normalizedHex(text, s.solidHex); });
         }});
    m_solidRow->setObjectName(QStringLiteral("solidColor"));

    // start and end each take a colour getter and setter; the hex fields have getters only.
    m_gradient = new BackdropGradientControls(
        {.start = {[this] { return style().gradientStart(); },
                   [this](QColor c) { update([c](FrameStyle &s) { s.setGradientStart(c); }); }},
         .startHex = [this] { return style().gradientStartHex; },
         .end = {[this] { return style().gradientEnd(); },
                 [this](QColor c) { update([c](FrameStyle &s) { s.setGradientEnd(c); }); }},
         .endHex = [this] { return style().gradientEndHex; },
         .isSelected =
             [this](FrameGradientPreset p) { return isGradientPresetSelected(style(), p); },
         .choose =
             [this](FrameGradientPreset p) {
                 // A preset writes both gradient ends in one update, so they change together.
                 update([p](FrameStyle &s) {
                     s.gradientStartHex = startHex(p);
                     s.gradientEndHex = endHex(p);
                 });
             }});

    m_wallpapers = new BackdropWallpaperGrid(
        [this] { return style().wallpaper; },
        [this](FrameWallpaper w) {
            // Picking a tile also switches the fill to wallpaper in the same update.
            update([w](FrameStyle &s) {
                s.wallpaper = w;
                s.fill = FrameFillKind::wallpaper;
            });
        },
        [](FrameWallpaper w) { return WallpaperPhotos::shared().photo(w); });

    // A name getter, an action that opens the image picker, and an action that clears the stored
    // image name.
    m_imagePicker = new BackdropImagePickerRow(
        [this] { return style().customImageName; }, [this] { pickBackdropImage(); },
        [this] { update([](FrameStyle &s) { s.customImageName.clear(); }); });

    m_backgroundBlur = new BackdropSliderRow(tr("Blur"), blurBinding(), 0, 1, Kind::percent);
    m_backgroundBlur->setObjectName(QStringLiteral("backgroundBlur"));
    m_noise = new BackdropSliderRow(tr("Noise"), noiseBinding(), 0, 1, Kind::percent);

    // All fill-specific rows sit between the fill list and Blur; refresh() shows only the one for
    // the current fill.
    for (QWidget *row :
         std::initializer_list<QWidget *>{m_padding, m_fillKinds, m_solidRow, m_gradient,
                                          m_wallpapers, m_imagePicker, m_backgroundBlur, m_noise})
        rows->addWidget(row);
    return holder;
}

QWidget *BackdropPanel::buildBorder()
{
    using Kind = BackdropSliderRow::Kind;
    auto *holder = new QWidget;
    QVBoxLayout *rows = rowsOf(holder);
    // Sharp corners force the radius to 0. Any other style with a radius below 1 gets 16, so
    // leaving sharp never keeps a zero radius. Example: sharp, then another style, gives 16, while
    // a radius of 24 stays 24.
    m_corners = new BackdropCornerStyleRow([this] { return style().cornerStyle; },
                                           [this](FrameCornerStyle corner) {
                                               update([corner](FrameStyle &s) {
                                                   s.cornerStyle = corner;
                                                   if (corner == FrameCornerStyle::sharp)
                                                       s.cornerRadius = 0;
                                                   else if (s.cornerRadius < 1)
                                                       s.cornerRadius = 16;
                                               });
                                           });
    // A value row over 0..80 shows the rounded radius with no suffix and is never dimmed.
    m_radius = new BackdropSliderRow(tr("Radius"), cornerBinding(), 0, 80, Kind::value);
    m_borderRow = new BackdropColorRow(
        {[this] { return style().borderColor(); },
         [this](QColor c) { update([c](FrameStyle &s) { s.setBorderColor(c); }); }},
        {[this] { return style().borderHex; },
         [this](QString text) {
             update([text](FrameStyle &s) { s.borderHex = normalizedHex(text, s.borderHex); });
         }});
    m_borderRow->setObjectName(QStringLiteral("borderColor"));
    // Border thickness spans 0..16 as a plain value.
    m_thickness = new BackdropSliderRow(tr("Thickness"), thicknessBinding(), 0, 16, Kind::value);
    for (QWidget *row :
         std::initializer_list<QWidget *>{m_corners, m_radius, m_borderRow, m_thickness})
        rows->addWidget(row);
    return holder;
}

QWidget *BackdropPanel::buildShadow()
{
    using Kind = BackdropSliderRow::Kind;
    auto *holder = new QWidget;
    QVBoxLayout *rows = rowsOf(holder);
    // refresh() never calls setRowEnabled on the shadow rows, so they always stay enabled.
    m_shadowOpacity =
        new BackdropSliderRow(tr("Opacity"), shadowOpacityBinding(), 0, 1, Kind::percent);
    m_shadowBlur = new BackdropSliderRow(tr("Blur"), shadowBlurBinding(), 0, 1, Kind::percent);
    m_shadowBlur->setObjectName(QStringLiteral("shadowBlur"));
    rows->addWidget(m_shadowOpacity);
    rows->addWidget(m_shadowBlur);
    return holder;
}

// Pushes the model into every control. Visibility and enabled state are set first, then each
// control re-reads its value. The null check covers a call made before buildBody has created the
// cards.
void BackdropPanel::refresh()
{
    if (!m_previewCard)
        return;
    const FrameStyle &current = style();
    m_previewCard->setOn(m_previewInEditor.get());
    m_exportCard->setOn(CapturePreferences::applyFrameOnExport());

    // Only the current fill's controls stand between the fill list and the Blur row.
    m_solidRow->setVisible(current.fill == FrameFillKind::color);
    m_gradient->setVisible(current.fill == FrameFillKind::gradient);
    m_wallpapers->setVisible(current.fill == FrameFillKind::wallpaper);
    m_imagePicker->setVisible(current.fill == FrameFillKind::image);
    // Blur and noise apply only to a filled background; with no fill, these percent rows are
    // dimmed but still show their values.
    const bool filled = current.fill != FrameFillKind::none;
    m_backgroundBlur->setRowEnabled(filled);
    m_noise->setRowEnabled(filled);

    // Each slider row reads its binding again and places its slider and text.
    for (BackdropSliderRow *row : {m_padding, m_backgroundBlur, m_noise, m_radius, m_thickness,
                                   m_shadowOpacity, m_shadowBlur})
        row->refresh();
    m_fillKinds->refresh();
    m_solidRow->refresh();
    m_gradient->refresh();
    m_wallpapers->refresh();
    m_imagePicker->refresh();
    m_corners->refresh();
    m_borderRow->refresh();
}

} // namespace vintrel
