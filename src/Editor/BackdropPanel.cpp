/*
 * Implements the Backdrop panel's edit path. Every control's change goes through update().
 * update() copies the model's frame style and applies the mutation. It then raises padding to the
 * floor when a fill is set and stores the clamped result. While a fill is set, it turns the frame
 * preview and export on. Finally it saves the style to the preferences, rebuilds the preview and
 * refreshes every control. numberBinding wraps update(), so the sliders take the same path, and a
 * finished picture import also ends in update(). refresh() runs on model changes, on changes to
 * both frame preferences, and on each show.
 */
#include "Editor/BackdropPanel.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Design/Controls/PeltoGlassToggleCard.h"
#include "Editor/BackdropColorRow.h"
#include "Editor/BackdropCornerStyleRow.h"
#include "Editor/BackdropFillKindList.h"
#include "Editor/BackdropGradientControls.h"
#include "Editor/BackdropImageImport.h"
#include "Editor/BackdropImagePickerRow.h"
#include "Editor/BackdropSliderRow.h"
#include "Editor/BackdropWallpaperGrid.h"
#include "Editor/EditorWindowController.h"
#include "Foundation/DiagnosticLogger.h"
#include "Platform/OpenDialog.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>

namespace vintrel {

namespace {

// While a fill is chosen the backdrop is never thinner than this, in points.
constexpr double filledPaddingFloor = 48;

} // namespace

BackdropPanel::BackdropPanel(AppModel &model, Binding<bool> previewInEditor, QWidget *parent)
    : QScrollArea(parent), m_model(model), m_previewInEditor(std::move(previewInEditor))
{
    setObjectName(QStringLiteral("backdropPanel"));
    setFixedSize(editorWidth, editorHeight);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body widget tracks the viewport's size, and the horizontal bar is always off, so the
    // column scrolls only vertically.
    setWidgetResizable(true);
    // The popover's surface shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    buildBody();

    // Model changes and changes to either frame preference all re-read every control through
    // refresh().
    m_followed += connect(&m_model, &AppModel::frameStyleChanged, this, &BackdropPanel::refresh);
    m_followed +=
        capturePreferenceKeys::applyFrameOnExport.follow(this, [this](bool) { refresh(); });
    m_followed +=
        capturePreferenceKeys::previewFrameInEditor.follow(this, [this](bool) { refresh(); });
    // Brings the controls in line with the current style before the panel is first shown.
    refresh();
}

BackdropPanel::~BackdropPanel() = default;

const FrameStyle &BackdropPanel::style() const
{
    return m_model.frameStyle();
}

void BackdropPanel::update(const std::function<void(FrameStyle &)> &mutation)
{
    FrameStyle working = m_model.frameStyle();
    mutation(working);
    // The fill is tested after the mutation, so a mutation that sets a fill and lowers the padding
    // in one step still ends at the floor.
    const bool filled = working.fill != FrameFillKind::none;
    // For example, a padding of 20 with a gradient fill becomes 48, while with fill none it stays
    // 20.
    if (filled && working.padding < filledPaddingFloor)
        working.padding = filledPaddingFloor;
    // clamped() runs after the floor is applied, so it has the last word on every range. The style
    // is stored even when the mutation changed nothing.
    m_model.setFrameStyle(working.clamped());
    if (filled) {
        // Choosing any fill makes the frame visible in the editor and in the export.
        m_previewInEditor.set(true);
        CapturePreferences::setPreviewFrameInEditor(true);
        CapturePreferences::setApplyFrameOnExport(true);
    }
    persist();
    m_model.rebuildPreview(0);
    emit windowGrowthWanted();
    // The model announced the style before the switches above were set.
    refresh();
}

void BackdropPanel::persist()
{
    CapturePreferences::setFrameStyle(m_model.frameStyle());
}

void BackdropPanel::setExportFrame(bool on)
{
    CapturePreferences::setApplyFrameOnExport(on);
    persist();
    m_model.rebuildPreview(0);
}

Binding<double> BackdropPanel::numberBinding(std::function<double(const FrameStyle &)> read,
                                             std::function<void(FrameStyle &, double)> write)
{
    // The read lambda reads the current model style on every call. The write lambda routes each
    // value through update(), so every slider step runs the full update path.
    return {[this, read] { return read(style()); },
            [this, write](double value) { update([&](FrameStyle &s) { write(s, value); }); }};
}

Binding<double> BackdropPanel::paddingBinding()
{
    // Padding is shown as a share of 160 points. For example, 80 points reads as 0.5, and a slider
    // value of 0.3 stores 48.
    return numberBinding([](const FrameStyle &s) { return s.padding / 160; },
                         [](FrameStyle &s, double v) { s.padding = v * 160; });
}

Binding<double> BackdropPanel::blurBinding()
{
    return numberBinding([](const FrameStyle &s) { return s.backgroundBlur; },
                         [](FrameStyle &s, double v) { s.backgroundBlur = v; });
}

Binding<double> BackdropPanel::noiseBinding()
{
    return numberBinding([](const FrameStyle &s) { return s.backgroundNoise; },
                         [](FrameStyle &s, double v) { s.backgroundNoise = v; });
}

Binding<double> BackdropPanel::cornerBinding()
{
    return numberBinding([](const FrameStyle &s) { return s.cornerRadius; },
                         [](FrameStyle &s, double v) { s.cornerRadius = v; });
}

Binding<double> BackdropPanel::thicknessBinding()
{
    return numberBinding([](const FrameStyle &s) { return s.borderThickness; },
                         [](FrameStyle &s, double v) { s.borderThickness = v; });
}

Binding<double> BackdropPanel::shadowOpacityBinding()
{
    return numberBinding([](const FrameStyle &s) { return s.shadowOpacity; },
                         [](FrameStyle &s, double v) { s.shadowOpacity = v; });
}

Binding<double> BackdropPanel::shadowBlurBinding()
{
    // Shadow blur is read as a share of 80 points, held to 1. A stored 40 reads 0.5 and a stored
    // 120 reads 1.0; writing 1 stores 80.
    return numberBinding([](const FrameStyle &s) { return std::min(s.shadowBlur / 80, 1.0); },
                         [](FrameStyle &s, double v) { s.shadowBlur = v * 80; });
}

QString BackdropPanel::normalizedHex(const QString &text, const QString &current)
{
    // For example, " #a1b2c3ff " becomes "A1B2C3FF" and then "#A1B2C3". "12g45" keeps only four
    // digits, so `current` is returned.
    QString digits = text.trimmed().toUpper();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    QString kept;
    for (const QChar c : std::as_const(digits)) {
        const bool hexDigit = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                              (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (hexDigit)
            kept += c;
        // Stops at six kept digits, so anything after them is ignored.
        if (kept.size() == 6)
            break;
    }
    return kept.size() == 6 ? QLatin1Char('#') + kept : current;
}

bool BackdropPanel::isGradientPresetSelected(const FrameStyle &style, FrameGradientPreset preset)
{
    // The compare ignores case, so a stored "#a1b2c3" matches a preset's "#A1B2C3".
    return style.gradientStartHex.compare(startHex(preset), Qt::CaseInsensitive) == 0 &&
           style.gradientEndHex.compare(endHex(preset), Qt::CaseInsensitive) == 0;
}

void BackdropPanel::pickBackdropImage()
{
    // Only one import runs at a time: a press while one is pending does nothing.
    if (m_import.isPending())
        return;
    // The panel's window is raised and activated before the open dialog is shown.
    if (QWidget *top = window()) {
        top->raise();
        top->activateWindow();
    }
    const std::optional<QString> chosen =
        OpenDialog::shared().ask({.directory = {},
                                  .message = tr("Choose a backdrop image"),
                                  .mimeTypes = backdropImageImport::offeredMimeTypes(),
                                  .opener = this});
    if (!chosen)
        return;
    // The folder is read on the GUI thread and copied into the worker's lambda together with the
    // chosen path. The worker captures nothing of the panel.
    const QString folder = CapturePreferences::backdropImagesDirectory();
    // The pick button stays disabled until the outcome arrives, and it is re-enabled first for
    // both success and failure.
    m_imagePicker->setBusy(true);
    m_import = background::run(
        this,
        [source = *chosen, folder] { return backdropImageImport::importImage(source, folder); },
        [this](Result<QString, BackdropImportError> outcome) {
            m_imagePicker->setBusy(false);
            if (!outcome) {
                // The log gets the system detail, the status line gets the short message, and
                // noticeWanted carries the message with its reason.
                DiagnosticLogger::shared().log(
                    QStringLiteral("Backdrop image import failed: %1").arg(outcome.error().detail));
                m_model.setStatus(outcome.error().message());
                emit noticeWanted(outcome.error().notice());
                return;
            }
            const QString name = outcome.value();
            // The name and the image fill are set in one update. This means the padding floor, the
            // preview switches and persisting apply to them as they would for any fill.
            update([&](FrameStyle &s) {
                s.customImageName = name;
                s.fill = FrameFillKind::image;
            });
        });
}

void BackdropPanel::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Re-read on each show, so the controls match the model whenever the panel appears.
    refresh();
}

} // namespace vintrel
