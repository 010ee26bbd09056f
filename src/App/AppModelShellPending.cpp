// Commands the tray panel, the tray menu, the hotkeys and the URL routes call, whose own
// implementation comes with the recording commands. Until then each says so in the status line
// and does nothing else.

#include "App/AppModel.h"

namespace vintrel {

namespace {
void notYet(AppModel &model, const char *what)
{
    model.setStatus(
        QStringLiteral("%1 is not available in this build yet.").arg(QString::fromUtf8(what)));
}
} // namespace

void AppModel::toggleRecording()
{
    notYet(*this, "Recording");
}
void AppModel::recordRegion()
{
    notYet(*this, "Record Area");
}

} // namespace vintrel
