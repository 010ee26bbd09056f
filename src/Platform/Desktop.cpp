/*
 * Opens links through QDesktopServices, starts tools as detached processes, and reveals a file by
 * asking the session's file manager over D-Bus to show it; the shared instance can be replaced.
 * Revealing falls back to opening the file's folder when there is no session bus or the call
 * returns an error.
 */
#include "Platform/Desktop.h"

#include "Foundation/SharedInstance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace vintrel {

namespace {

// QDesktopServices for links; the freedesktop FileManager1 interface for revealing.
class SystemDesktop final : public Desktop {
public:
    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }

    void reveal(const QString &path) override
    {
        // The containing folder, kept for either fallback.
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            openUrl(folder);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of file URLs and a startup id, which is sent empty.
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        // Asynchronous, so a slow or absent file manager never holds up the interface.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &m_watchers);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [this, folder](QDBusPendingCallWatcher *finished) {
                             // Any error reply, such as no file manager answering on the bus,
                             // opens the folder instead.
                             if (finished->isError())
                                 openUrl(folder);
                             // deleteLater, because the watcher is still emitting this signal.
                             finished->deleteLater();
                         });
    }

    bool startTool(const QString &program, const QStringList &arguments) override
    {
        // The tool outlives this application and its exit is never watched; the result says only
        // whether it started.
        return QProcess::startDetached(program, arguments);
    }

private:
    QObject m_watchers;
};

SharedInstance<Desktop> &desktopSlot()
{
    static SharedInstance<Desktop> instance([] { return std::make_shared<SystemDesktop>(); });
    return instance;
}

} // namespace

Desktop &Desktop::shared()
{
    return desktopSlot().get();
}

void Desktop::setSharedForTesting(std::shared_ptr<Desktop> desktop)
{
    desktopSlot().replace(std::move(desktop));
}

} // namespace vintrel
