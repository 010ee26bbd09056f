// Copy Text: the popover's preview read by text recognition, onto the clipboard.

#include "App/AppModel.h"
#include "App/CommandFeedback.h"
#include "Intelligence/Recognition/OCRService.h"
#include "MenuBar/CapturePopoverView.h"
#include "Platform/Clipboard.h"

#include <QPointer>

namespace vintrel {

void CapturePopoverView::recognize()
{
    m_ocrBusy = true;
    refresh();
    QPointer<CapturePopoverView> view(this);
    AppModel *model = &m_model;
    const std::optional<QUuid> shot = m_shotID;
    // The model is the context: a recognition outlives a closed popover and still copies.
    OCRService::recognize(
        m_previewImage, &m_model, [view, model, shot](Result<QString, OCRError> result) {
            const QString text = result ? result.value() : QString();
            // Only while this popover's capture is still the model's: a newer capture keeps its
            // own recognised text and codes.
            const bool current = model->currentShotID() == shot;
            if (current)
                model->setLastOCR(text);
            const QString output =
                !text.isEmpty() ? text
                                : (current ? model->lastQR().join(QLatin1Char('\n')) : QString());
            const bool copied = !output.isEmpty() && Clipboard::shared().setText(output);
            if (view) {
                view->m_ocrBusy = false;
                view->refresh();
            }
            if (!output.isEmpty() && !copied) {
                // On this popover's failure note while it is open, else on a notice of its
                // own: a copy that did not happen is told even after the popover has gone.
                model->tellExportFailure(shot.value_or(QUuid()), "Copy",
                                         QStringLiteral("Copy Text"),
                                         commandFeedback::clipboardRefused());
                return;
            }
            if (view)
                view->flash(copied ? tr("Text copied") : tr("No text found"));
        });
}

} // namespace vintrel
