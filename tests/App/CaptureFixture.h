#pragma once

// A fresh model with everything a capture road meets replaced: pickers the test answers,
// views that record what opened, a display server without a display, the clipboard, the save
// dialog, the countdown and scrolling panels, a private log and a screenshots folder.

#include "App/CapturePreferences.h"
#include "Capture/DelayedCaptureHUD.h"
#include "Capture/ScrollingHUD.h"
#include "Foundation/DiagnosticLogger.h"
#include "support/FakeCaptureFrontEnd.h"
#include "support/FakeDisplayServer.h"
#include "support/FakePlatform.h"
#include "support/ModelFixture.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>

namespace vintrel::testing {

inline ScreenInfo monitor(uint32_t id, Rect native, bool primary)
{
    ScreenInfo info;
    info.id = id;
    info.name = QStringLiteral("M%1").arg(id);
    info.nativeFrame = native;
    info.nativeVisibleFrame = native;
    info.primary = primary;
    return info;
}

class CaptureFixture : public ModelFixture {
protected:
    CaptureFixture()
    {
        // One 1440 x 900 screen; the root shows it in one colour.
        m_server->root = QImage(1440, 900, QImage::Format_ARGB32_Premultiplied);
        m_server->root.fill(QColor(30, 90, 160));
        m_server->screenList = {monitor(1, Rect(0, 0, 1440, 900), true)};
        CapturePreferences::setScreenshotsFolder(m_dir.filePath("Screenshots"));
        // Nothing opens or is copied unless a test asks for it.
        CapturePreferences::setAutoCopy(false);
    }

    ~CaptureFixture() override
    {
        // The model goes before the fakes it may still reach.
        m_model.reset();
    }

    // Runs the GUI thread's events until `condition` holds (work on worker threads). The bound
    // only tells a hang: encoding and framing a large capture twice takes its time on a busy
    // machine.
    static void until(const std::function<bool()> &condition)
    {
        ASSERT_TRUE(waitFor(condition, 60000));
    }

    QStringList savedFiles() const
    {
        return QDir(m_dir.filePath("Screenshots")).entryList(QDir::Files);
    }

    QString log()
    {
        m_logger->waitUntilWritten();
        QString text;
        for (const QString &name : QDir(m_dir.filePath("logs")).entryList(QDir::Files)) {
            QFile file(QDir(m_dir.filePath("logs")).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    ScopedShared<CapturePickers, FakeCapturePickers> m_pickers;
    ScopedShared<CaptureViews, FakeCaptureViews> m_views;
    ScopedShared<DisplayServer, FakeDisplayServer> m_server;
    ScopedShared<Clipboard, FakeClipboard> m_clipboard;
    ScopedShared<SaveDialog, FakeSaveDialog> m_saveDialog;
    ScopedShared<DelayedCaptureHUD> m_countdownBadge;
    ScopedShared<ScrollingHUD> m_scrollingPanel;
    std::shared_ptr<DiagnosticLogger> m_logger = std::make_shared<DiagnosticLogger>(
        DiagnosticLogger::Setup{nullptr, [this] { return m_dir.filePath("logs"); },
                                [] { return QDateTime::currentDateTime(); }});
    ScopedShared<DiagnosticLogger> m_loggerSlot{m_logger};
};

} // namespace vintrel::testing
