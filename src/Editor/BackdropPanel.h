#pragma once

#include "Foundation/Background.h"
#include "Foundation/Binding.h"
#include "Foundation/ScopedConnections.h"
#include "Rendering/FrameStyle.h"

#include <QScrollArea>

#include <functional>

namespace vintrel {

class AppModel;
class BackdropColorRow;
class BackdropCornerStyleRow;
class BackdropFillKindList;
class BackdropGradientControls;
class BackdropImagePickerRow;
class BackdropSection;
class BackdropSliderRow;
class BackdropWallpaperGrid;
class PeltoGlassToggleCard;

// The Backdrop panel of the editor: where the user edits the model's frame style (fill,
// padding, corners, border and shadow) and switches the frame preview and the framed export.
// It is a 320 × 560 point scrolling column of two toggle cards and three collapsible sections
// (Background, Border, Shadow) and paints no background of its own.
//
// The panel keeps no copy of the style: every control reads the model when the model changes,
// and every edit goes through update(). `previewInEditor` is the editor's frame-preview switch;
// the panel writes it when a fill is chosen and shows it on its first card. The sections'
// open states are the panel's only state of its own and are never stored.
//
// GUI thread only. A custom picture is read, checked and copied on a worker; the result is
// applied when it comes back, unless the panel is gone by then.
class BackdropPanel : public QScrollArea {
    Q_OBJECT
public:
    // The popover size the panel takes, in points.
    static constexpr int editorWidth = 320;
    static constexpr int editorHeight = 560;

    BackdropPanel(AppModel &model, Binding<bool> previewInEditor, QWidget *parent = nullptr);
    ~BackdropPanel() override;

    // The one road by which the panel changes the style. Applies `mutation` to a copy of the
    // model's style; raises a padding below 48 points to 48 while a fill is chosen; stores the
    // clamped style in the model (also when nothing changed); while a fill is chosen switches
    // the editor's frame preview and both frame preferences on; stores the style in the
    // preferences; rebuilds the preview at once; and asks the editor window to grow.
    void update(const std::function<void(FrameStyle &)> &mutation);
    using QScrollArea::update;
    // Stores the model's style in the preferences.
    void persist();

    // The sliders' bindings: padding as a share of 160 points, shadow blur as a share of 80
    // points (held to 1), the others as stored. Each writes through update().
    Binding<double> paddingBinding();
    Binding<double> blurBinding();
    Binding<double> noiseBinding();
    Binding<double> cornerBinding();
    Binding<double> thicknessBinding();
    Binding<double> shadowOpacityBinding();
    Binding<double> shadowBlurBinding();

    // The hex to store for typed text: trimmed, upper case, one leading "#" dropped, every
    // character but hex digits dropped, the first six kept; "#" and those six when there are
    // six, else `current` (so that storing it changes nothing). Short forms are not expanded.
    static QString normalizedHex(const QString &text, const QString &current);
    // Both gradient hex texts equal the preset's, ignoring letter case.
    static bool isGradientPresetSelected(const FrameStyle &style, FrameGradientPreset preset);

    // Asks for a picture file and imports it as the custom backdrop (see BackdropImageImport).
    // A dismissed dialog changes nothing; a failed import sets the status line to "Couldn’t
    // copy backdrop image", announces it with its reason through noticeWanted and leaves the
    // style as it was.
    void pickBackdropImage();
    bool isImporting() const { return m_import.isPending(); }

    // Re-reads the model, the preview switch and the preferences into every control. Runs on
    // every change of the model and of the two frame preferences, and when shown.
    void refresh();

    // The parts, for the editor's keyboard and for tests.
    PeltoGlassToggleCard *previewCard() const { return m_previewCard; }
    PeltoGlassToggleCard *exportCard() const { return m_exportCard; }
    BackdropSection *backgroundSection() const { return m_background; }
    BackdropSection *borderSection() const { return m_border; }
    BackdropSection *shadowSection() const { return m_shadow; }
    BackdropFillKindList *fillKindList() const { return m_fillKinds; }
    BackdropColorRow *solidColorRow() const { return m_solidRow; }
    BackdropGradientControls *gradientControls() const { return m_gradient; }
    BackdropWallpaperGrid *wallpaperGrid() const { return m_wallpapers; }
    BackdropImagePickerRow *imagePickerRow() const { return m_imagePicker; }
    BackdropCornerStyleRow *cornerStyleRow() const { return m_corners; }
    BackdropColorRow *borderColorRow() const { return m_borderRow; }
    // The seven slider rows, by title ("Padding", "Blur", "Noise", "Radius", "Thickness",
    // "Opacity"); the two "Blur" rows are told apart by their section.
    BackdropSliderRow *paddingRow() const { return m_padding; }
    BackdropSliderRow *backgroundBlurRow() const { return m_backgroundBlur; }
    BackdropSliderRow *noiseRow() const { return m_noise; }
    BackdropSliderRow *radiusRow() const { return m_radius; }
    BackdropSliderRow *thicknessRow() const { return m_thickness; }
    BackdropSliderRow *shadowOpacityRow() const { return m_shadowOpacity; }
    BackdropSliderRow *shadowBlurRow() const { return m_shadowBlur; }

signals:
    // update() changed the style: the editor window may need to grow.
    void windowGrowthWanted();
    // Something the user should read, such as a failed import: the editor shows it.
    void noticeWanted(const QString &message);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildBody();
    QWidget *buildBackground();
    QWidget *buildBorder();
    QWidget *buildShadow();
    const FrameStyle &style() const;
    // A binding of one number of the style, written through update().
    Binding<double> numberBinding(std::function<double(const FrameStyle &)> read,
                                  std::function<void(FrameStyle &, double)> write);
    void setExportFrame(bool on);

    AppModel &m_model;
    Binding<bool> m_previewInEditor;
    BackgroundTask m_import;

    PeltoGlassToggleCard *m_previewCard = nullptr;
    PeltoGlassToggleCard *m_exportCard = nullptr;
    BackdropSection *m_background = nullptr;
    BackdropSection *m_border = nullptr;
    BackdropSection *m_shadow = nullptr;
    BackdropSliderRow *m_padding = nullptr;
    BackdropFillKindList *m_fillKinds = nullptr;
    BackdropColorRow *m_solidRow = nullptr;
    BackdropGradientControls *m_gradient = nullptr;
    BackdropWallpaperGrid *m_wallpapers = nullptr;
    BackdropImagePickerRow *m_imagePicker = nullptr;
    BackdropSliderRow *m_backgroundBlur = nullptr;
    BackdropSliderRow *m_noise = nullptr;
    BackdropCornerStyleRow *m_corners = nullptr;
    BackdropSliderRow *m_radius = nullptr;
    BackdropColorRow *m_borderRow = nullptr;
    BackdropSliderRow *m_thickness = nullptr;
    BackdropSliderRow *m_shadowOpacity = nullptr;
    BackdropSliderRow *m_shadowBlur = nullptr;
    ScopedConnections m_followed;
};

} // namespace vintrel
