// Saving and opening the clipboard's image, as far as the editor needs them today.

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "App/ExportPreferences.h"
#include "Editor/EditorWindowController.h"
#include "Platform/Clipboard.h"
#include "Rendering/ExportService.h"

#include <QFileInfo>

namespace vintrel {

void AppModel::save(const Image &image, bool announce)
{
    const auto written =
        ExportService::saveToFolder(image, ExportPreferences::fileFormat(),
                                    CapturePreferences::screenshotsFolder(), m_captureTitle);
    // A failure always shows in the status, whatever announce is.
    if (!written) {
        setStatus(QStringLiteral("Save failed — ") + written.error().message);
        return;
    }
    // A successful save only shows its file name when announce is set.
    if (announce)
        setStatus(QStringLiteral("Saved ") + QFileInfo(written.value()).fileName());
}

void AppModel::loadFromClipboard()
{
    const QImage bitmap = Clipboard::shared().image();
    // A clipboard without an image leaves the editor as it is.
    if (bitmap.isNull())
        return;
    const Image image = Image::fromQImage(bitmap);
    // The old editor state is reset before the new shot begins, and the editor is shown last, once
    // the preview is rebuilt.
    resetEditorState(image);
    beginShot(image);
    setStatus(QStringLiteral("Ready"));
    rebuildPreview(0);
    m_editor->present(image, *this);
}

} // namespace vintrel
