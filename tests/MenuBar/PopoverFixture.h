#pragma once

// The capture popover without a display: a fresh model, the manual scheduler, a fake display
// server, clipboard, desktop and press monitor, and a naming coordinator the test sets.

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/TextUnits.h"
#include "Intelligence/Recognition/CaptureIntelligence.h"
#include "MenuBar/CapturePopoverController.h"
#include "MenuBar/CapturePopoverView.h"
#include "MenuBar/PinController.h"
#include "MenuBar/ThumbnailPanel.h"
#include "Platform/Clipboard.h"
#include "Platform/Desktop.h"
#include "Platform/GlobalPressMonitor.h"
#include "support/DrainEvents.h"
#include "support/FakeCaptureFrontEnd.h"
#include "support/FakeDesktop.h"
#include "support/FakeDisplayServer.h"
#include "support/FakePlatform.h"
#include "support/ModelFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <map>

namespace vintrel::testing {

// Presses the test makes anywhere on screen.
class PopoverPressMonitor final : public GlobalPressMonitor {
public:
    std::unique_ptr<Subscription> subscribe(Handler handler) override
    {
        const int id = m_next++;
        m_handlers.emplace(id, std::move(handler));
        return std::make_unique<Token>(*this, id, m_alive);
    }
    void press(PointerPress press)
    {
        const auto handlers = m_handlers;
        for (const auto &[id, handler] : handlers) {
            if (m_handlers.count(id))
                handler(press);
        }
    }
    int subscribers() const { return int(m_handlers.size()); }

private:
    class Token final : public Subscription {
    public:
        Token(PopoverPressMonitor &owner, int id, std::weak_ptr<bool> alive)
            : m_owner(owner), m_id(id), m_alive(std::move(alive))
        {
        }
        ~Token() override
        {
            if (!m_alive.expired())
                m_owner.m_handlers.erase(m_id);
        }

    private:
        PopoverPressMonitor &m_owner;
        int m_id;
        std::weak_ptr<bool> m_alive;
    };

    std::map<int, Handler> m_handlers;
    int m_next = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class PopoverFixture : public ModelFixture {
protected:
    PopoverFixture() { m_display->compositor = true; }
    ~PopoverFixture() override
    {
        m_controller->dismiss();
        freeClosed();
    }

    // Lets windows closed by now go, as the event loop would once control returns to it.
    static void freeClosed()
    {
        drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new capture, and its popover as the after-capture hub opens it.
    CapturePopoverView &showPopover(Image image = solidImage(800, 600, Qt::red))
    {
        present(image);
        controller().show(image, image, model());
        return view();
    }

    // What the diagnostic log holds by now.
    QString log()
    {
        m_logger->waitUntilWritten();
        QString text;
        const QDir folder(m_dir.filePath("logs"));
        for (const QString &name : folder.entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    CapturePopoverController &controller() { return *m_controller; }
    ThumbnailPanel *panel() { return m_controller->panel(); }
    CapturePopoverView &view() { return *m_controller->panel()->view(); }
    bool isOpen() { return m_controller->panel() != nullptr; }

    // Naming runs for `shot`, or ends with `reply` for the shot it names.
    void nameRunning(const QUuid &shot)
    {
        m_intelligence->setStateForTesting(CaptureIntelligencePhase::running(shot), std::nullopt);
    }
    void namingEnded(std::optional<PeltoAIGenerateResponse> reply = std::nullopt)
    {
        m_intelligence->setStateForTesting(CaptureIntelligencePhase::idle(), std::move(reply));
    }
    static PeltoAIGenerateResponse reply(const QUuid &shot, QString title, QString summary)
    {
        PeltoAIGenerateResponse response;
        response.captureID = text::uuidText(shot);
        response.title = std::move(title);
        response.summary = std::move(summary);
        return response;
    }

    ScopedShared<DisplayServer, FakeDisplayServer> m_display;
    ScopedShared<Clipboard, FakeClipboard> m_clipboard;
    ScopedShared<Desktop, FakeDesktop> m_desktop;
    ScopedShared<GlobalPressMonitor, PopoverPressMonitor> m_presses;
    ScopedShared<CaptureIntelligence> m_intelligence{std::make_shared<CaptureIntelligence>()};
    ScopedShared<PinController> m_pins;
    // What the popover asks of the model's views (the editor) is recorded, not opened.
    ScopedShared<CaptureViews, FakeCaptureViews> m_views;
    ScopedShared<CapturePopoverController> m_controller;
    std::shared_ptr<DiagnosticLogger> m_logger = std::make_shared<DiagnosticLogger>(
        DiagnosticLogger::Setup{nullptr, [this] { return m_dir.filePath("logs"); },
                                [] { return QDateTime::currentDateTime(); }});
    ScopedShared<DiagnosticLogger> m_loggerSlot{m_logger};
};

} // namespace vintrel::testing
