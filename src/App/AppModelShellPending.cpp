// Commands the tray panel, the tray menu, the hotkeys and the URL routes call, whose own
// implementation comes with the capture hub and the recording commands. Until then each says
// so in the status line and does nothing else.

#include "App/AppModel.h"

namespace vintrel {

namespace {
void notYet(AppModel &model, const char *what)
{
    model.setStatus(
        QStringLiteral("%1 is not available in this build yet.").arg(QString::fromUtf8(what)));
}
} // namespace

void AppModel::captureRegion()
{
    notYet(*this, "Capture Area");
}
void AppModel::captureWindow()
{
    notYet(*this, "Capture Window");
}
void AppModel::captureDisplay()
{
    notYet(*this, "Capture Screen");
}
void AppModel::captureFrontmostWindow()
{
    notYet(*this, "Capture Front Window");
}
void AppModel::repeatLastRegion()
{
    notYet(*this, "Repeat Last Area");
}
void AppModel::delayedCapture(std::optional<double>)
{
    notYet(*this, "Delayed Capture");
}
void AppModel::captureScrolling()
{
    notYet(*this, "Scrolling Capture");
}
void AppModel::captureInstantOCR()
{
    notYet(*this, "Copy Text from Screen");
}
void AppModel::captureTranslate()
{
    notYet(*this, "Translate Area");
}
void AppModel::toggleRecording()
{
    notYet(*this, "Recording");
}
void AppModel::recordRegion()
{
    notYet(*this, "Record Area");
}
void AppModel::reopenEditor()
{
    notYet(*this, "Reopen Editor");
}
void AppModel::restore(const CaptureShot &)
{
    notYet(*this, "Reopening a capture");
}
void AppModel::loadFromFile(const QString &)
{
    notYet(*this, "Loading a file");
}

} // namespace vintrel
