/*
 * Builds a private world in which each of the program's windows can be opened the way the program
 * opens it. A temporary folder holds the XDG config, data and cache homes, and the shared objects
 * are installed through ScopedShared, with fake display, desktop, clipboard and hotkeys and a
 * manually advanced scheduler. scenes() pairs each window's name with a function that opens it and
 * returns its top widget, and openScene() picks one by name. closeAll() closes everything a scene
 * may have opened and drains events; the destructor runs it before flushing the history. Free
 * helpers give a fixed colour scheme, an update service with no feed, a sample capture and a
 * one-line description of a widget.
 */
#pragma once

// The program's windows in a private world: the shared objects the shell installs, with fakes
// for the platform, and the scenes that each open one window as the program opens it.

#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "App/HotkeyCenter.h"
#include "Design/Controls/DesignText.h"
#include "Design/Surfaces/OpaqueBacking.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesktopAppearance.h"
#include "Editor/EditorPopover.h"
#include "Editor/EditorView.h"
#include "Editor/EditorWindowController.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/PreferenceStore.h"
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Intelligence/Model/LocalAIDownloader.h"
#include "Intelligence/Translation/TranslateHUDPanel.h"
#include "Intelligence/Translation/TranslatePanelView.h"
#include "Intelligence/Translation/TranslateSessionState.h"
#include "MenuBar/CapturePopoverController.h"
#include "MenuBar/CapturePopoverView.h"
#include "MenuBar/MenuBarView.h"
#include "MenuBar/MenuPanelSurface.h"
#include "MenuBar/PinController.h"
#include "MenuBar/PinPanel.h"
#include "MenuBar/ThumbnailPanel.h"
#include "Platform/AppActivationCoordinator.h"
#include "Preferences/PermissionCoach.h"
#include "Preferences/PermissionCoachOverlayController.h"
#include "Preferences/PreferenceTab.h"
#include "Preferences/PreferencesController.h"
#include "Preferences/PreferencesView.h"
#include "Preferences/SettingsTabBar.h"
#include "Preferences/SetupController.h"
#include "Preferences/SetupView.h"
#include "Recording/RecordingReviewView.h"
#include "Rendering/RedactTileCache.h"
#include "Shell/WindowCaptureViews.h"
#include "Update/SoftwareUpdateView.h"
#include "Update/UpdateService.h"
#include "Update/UpdateWindowController.h"
#include "support/Contrast.h"
#include "support/DrainEvents.h"
#include "support/FakeDesktop.h"
#include "support/FakeDisplayServer.h"
#include "support/FakeHotkeys.h"
#include "support/FakePlatform.h"
#include "support/LocalAIStandIns.h"
#include "support/ManualScheduler.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"
#include "support/WidgetInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace vintrel::testing {

// The desktop's appearance as the portal states it.
inline std::shared_ptr<DesktopAppearance> fixedAppearance(ColorScheme scheme)
{
    // Answers the freedesktop appearance key the way the portal does, 1 for dark and 2 for light;
    // any other namespace or key gives nothing, as if unset.
    return std::make_shared<DesktopAppearance>(
        [scheme](const QString &nameSpace, const QString &key) -> std::optional<QVariant> {
            if (nameSpace == QLatin1String("org.freedesktop.appearance") &&
                key == QLatin1String("color-scheme"))
                return QVariant(uint(scheme == ColorScheme::dark ? 1 : 2));
            return std::nullopt;
        });
}

inline const char *schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

// An update service that fetches from nowhere and opens no window by itself.
inline std::shared_ptr<UpdateService> makeUpdateService(Scheduler &scheduler, Desktop &desktop)
{
    // An empty feed list gives the service nothing to fetch; the scheduler and desktop are the
    // fixture's fakes.
    UpdateService::Setup setup;
    setup.scheduler = &scheduler;
    setup.desktop = &desktop;
    setup.feedUrls = QList<QUrl>{};
    setup.currentVersion = QStringLiteral("1.0");
    return std::make_shared<UpdateService>(setup);
}

// A widget as a list of faults names it: its class, its name and the start of its text.
inline QString describe(const QWidget &widget)
{
    // The casts are tried in order and the first match wins; a widget matching none is described
    // by its accessible name.
    QString text;
    if (const auto *design = qobject_cast<const DesignText *>(&widget))
        text = design->text();
    else if (const auto *label = qobject_cast<const QLabel *>(&widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        text = button->text();
    else if (const auto *field = qobject_cast<const QLineEdit *>(&widget))
        text = field->text();
    else if (const auto *popUp = qobject_cast<const QComboBox *>(&widget))
        text = popUp->currentText();
    else
        text = widget.accessibleName();
    // Only the first 48 characters of the text are kept, so a long label still fits on one line.
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget.metaObject()->className()), widget.objectName(),
             text.left(48));
}

inline Image sampleCapture()
{
    // A 640×400 flat-coloured bitmap at scale 1, enough for the editor, popover and pin scenes.
    QImage bitmap(640, 400, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(90, 140, 200));
    return Image::fromQImage(bitmap, 1);
}

// A private world for the program's windows.
class ProgramWindows : public ::testing::Test {
protected:
    ProgramWindows()
    {
        // The config folder is created up front because XDG_CONFIG_HOME points into it.
        QDir().mkpath(m_dir.filePath("config"));
        m_display->compositor = false;
    }
    ~ProgramWindows() override
    {
        // Windows close first; the history is then flushed while m_dir still exists, since members
        // are destroyed only after this body.
        closeAll();
        m_history->flush();
    }

    void closeAll()
    {
        // A QPointer turns null once its window is deleted, so windows deleted on close are
        // skipped.
        for (const QPointer<QWidget> &window : m_opened) {
            if (window)
                window->close();
        }
        m_opened.clear();
        if (QWidget *window = m_settings->window())
            window->close();
        if (SetupWindow *window = m_setup->window())
            window->close();
        m_updateWindow->close();
        m_popover->dismiss();
        m_coach->stop();
        // permissionGuide changes this answer, so it is put back for the next scene.
        m_display->accessAnswer = {true, QString()};
        // The loop runs over a copy of panels(), so it stays valid if closing a pin changes the
        // list.
        for (PinPanel *pin : std::vector<PinPanel *>(m_pins->panels()))
            pin->close();
        if (EditorView *view = m_views->editor().view(); view && view->backdropPopover())
            view->backdropPopover()->close();
        if (QWidget *window = m_views->editor().window())
            window->close();
        drainEvents();
        // Windows marked WA_DeleteOnClose are deleted through deferred deletion; sending those
        // events here deletes them now rather than later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    AppModel &model() { return *m_model; }

    QWidget *settingsPane(PreferenceTab tab)
    {
        // The pane is the one the window opens on.
        if (QWidget *window = m_settings->window())
            window->close();
        model().showSettings(rawText(tab));
        drainEvents();
        return m_settings->window();
    }

    // A window the test makes itself, kept until the next closeAll().
    QWidget *keep(QWidget *window)
    {
        // Deleted on close, so closeAll() frees it; the QPointer in m_opened notices that.
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_opened.emplace_back(window);
        window->show();
        drainEvents();
        return window;
    }

    QWidget *setupPage(SetupPage page)
    {
        m_setup->show();
        drainEvents();
        SetupWindow *window = m_setup->window();
        // go() runs only when the window opened on another page; the result is null if no window
        // appeared.
        if (window && window->view()->page() != page) {
            window->view()->go(page);
            drainEvents();
        }
        return window;
    }

    // The guide beside the settings, as "Show guide…" opens it; `granted`: the access has just
    // come, and the guide says so.
    QWidget *permissionGuide(bool granted)
    {
        m_coach->stop();
        // Without access granted, a single tick sees the answer {true, ""}; with it, the first
        // tick sees {false, "untrusted"} and the second {true, ""}, so the guide has watched the
        // change happen.
        m_display->accessAnswer = {!granted, granted ? QStringLiteral("untrusted") : QString()};
        m_coach->start(PermissionKind::screenRecording);
        m_scheduler->advance(PermissionCoach::tickSeconds);
        if (granted) {
            m_display->accessAnswer = {true, QString()};
            m_scheduler->advance(PermissionCoach::tickSeconds);
        }
        drainEvents();
        // Null when the coach opened no overlay.
        return m_coach->overlay() ? m_coach->overlay()->panel() : nullptr;
    }

    QWidget *editor()
    {
        // Goes through the shared CaptureViews, which is m_views, so the window is read back from
        // there.
        CaptureViews::shared().presentEditor(sampleCapture(), model());
        drainEvents();
        return m_views->editor().window();
    }

    // The thumbnail panel of a new capture, as a capture opens it.
    ThumbnailPanel *popover(const Image &capture = sampleCapture())
    {
        model().resetEditorState(capture);
        // Starting a shot gives the model a current shot ID, which the save-failed scene needs.
        model().beginShot(capture);
        m_popover->show(capture, capture, model());
        drainEvents();
        return m_popover->panel();
    }

    std::vector<std::pair<QString, std::function<QWidget *()>>> scenes()
    {
        std::vector<std::pair<QString, std::function<QWidget *()>>> all;
        // One scene per settings tab, named by the tab's raw text.
        for (const PreferenceTab tab : allCases<PreferenceTab>()) {
            all.emplace_back(QStringLiteral("Settings ") + rawText(tab),
                             [this, tab] { return settingsPane(tab); });
        }
        for (const SetupPage page : {SetupPage::permissions, SetupPage::localAI,
                                     SetupPage::almostReady, SetupPage::shortcuts}) {
            // Setup scenes are named by the page's rank, not by its enum name.
            all.emplace_back(QStringLiteral("Setup %1").arg(SetupView::rank(page)),
                             [this, page] { return setupPage(page); });
        }
        all.emplace_back(QStringLiteral("Editor"), [this] { return editor(); });
        all.emplace_back(QStringLiteral("Backdrop panel"), [this]() -> QWidget * {
            editor();
            m_views->editor().view()->openBackdrop();
            drainEvents();
            return m_views->editor().view()->backdropPopover();
        });
        all.emplace_back(QStringLiteral("Popover"), [this] { return popover(); });
        all.emplace_back(QStringLiteral("Popover, save failed"), [this]() -> QWidget * {
            ThumbnailPanel *panel = popover();
            // The failure is sent only when a shot is current; otherwise the plain popover is
            // returned.
            if (const auto shot = model().currentShotID())
                emit model().exportFailed(
                    *shot, QStringLiteral("Save failed — the folder cannot be written"));
            drainEvents();
            return panel;
        });
        all.emplace_back(QStringLiteral("Popover, copy failed"), [this]() -> QWidget * {
            ThumbnailPanel *panel = popover();
            if (auto *view = panel ? panel->findChild<CapturePopoverView *>() : nullptr) {
                // The clipboard refuses only this one copy and is restored right after, so later
                // scenes can copy.
                m_clipboard->accepts = false;
                view->run(ThumbnailAction::copy);
                m_clipboard->accepts = true;
            }
            drainEvents();
            return panel;
        });
        all.emplace_back(QStringLiteral("Pin"), [this]() -> QWidget * {
            m_pins->pin(sampleCapture());
            drainEvents();
            // The newest pin is the last panel; null if pinning opened none.
            return m_pins->panels().empty() ? nullptr : m_pins->panels().back();
        });
        all.emplace_back(QStringLiteral("Tray panel"), [this] {
            // The tray panel is built by hand and kept through keep(), so closeAll() closes it.
            auto *panel = new MenuPanelSurface(Qt::Popup | Qt::FramelessWindowHint);
            auto *layout = new QVBoxLayout(panel);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSizeConstraint(QLayout::SetFixedSize);
            layout->addWidget(new MenuBarView(model()));
            return keep(panel);
        });
        all.emplace_back(QStringLiteral("Translate panel"), [this] {
            auto *panel = new TranslateHUDPanel(QSize(392, 560));
            auto *layout = new QVBoxLayout(panel);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new TranslatePanelView(m_translation, {}, panel));
            const QUuid id = QUuid::createUuid();
            // Finishing a session begun with the same ID gives the panel a finished translation to
            // show.
            m_translation.finish(QStringLiteral("Hola mundo. Una traducción de prueba."), id,
                                 m_translation.begin(id), std::nullopt);
            return keep(panel);
        });
        all.emplace_back(QStringLiteral("Review"), [this] {
            // The recording path names a file that is never created.
            CaptureViews::shared().presentRecording(m_dir.filePath("missing.mp4"));
            drainEvents();
            return m_views->editor().recordWindow();
        });
        all.emplace_back(QStringLiteral("Permission guide"),
                         [this] { return permissionGuide(false); });
        all.emplace_back(QStringLiteral("Permission guide, granted"),
                         [this] { return permissionGuide(true); });
        all.emplace_back(QStringLiteral("Update"), [this] {
            m_updateWindow->show();
            drainEvents();
            return static_cast<QWidget *>(m_updateWindow->window());
        });
        return all;
    }

    // Opens the scene named `name`; nothing when there is none.
    QWidget *openScene(const QString &name)
    {
        // The scene list is rebuilt on each call, and only the matching scene's function runs.
        for (const auto &[scene, open] : scenes()) {
            if (scene == name)
                return open();
        }
        return nullptr;
    }

    QTemporaryDir m_dir;
    // These come after m_dir, so its paths exist when they are set; each variable is restored when
    // the fixture ends.
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config"))};
    ScopedEnvironment m_data{"XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data"))};
    ScopedEnvironment m_cache{"XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath("cache"))};
    // Members are built in the order declared: m_settings and m_setup read m_model, m_updates
    // reads m_scheduler and m_desktop, and m_downloader reads m_discovery, so each must stay below
    // what it reads.
    ScopedShared<PreferenceStore> m_store{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    ScopedShared<Scheduler, ManualScheduler> m_scheduler;
    ScopedShared<AppActivationCoordinator> m_coordinator;
    ScopedShared<DisplayServer, FakeDisplayServer> m_display;
    ScopedShared<Desktop, FakeDesktop> m_desktop;
    ScopedShared<Clipboard, FakeClipboard> m_clipboard;
    ScopedShared<CaptureHistoryStore> m_history{std::make_shared<CaptureHistoryStore>(
        CaptureHistoryStore::Setup{.folder = m_dir.filePath("History")})};
    ScopedShared<RedactTileCache> m_tiles;
    ScopedShared<AppModel> m_model;
    ScopedShared<GlobalHotkeys, FakeHotkeys> m_hotkeys;
    ScopedShared<HotkeyCenter> m_hotkeyCenter;
    ScopedShared<PermissionCoach> m_coach;
    ScopedShared<PreferencesController> m_settings{std::make_shared<PreferencesController>(
        PreferencesController::Setup{.model = m_model.get().get()})};
    ScopedShared<PinController> m_pins;
    ScopedShared<CapturePopoverController> m_popover;
    ScopedShared<CaptureViews, WindowCaptureViews> m_views;
    ScopedShared<UpdateService> m_updates{makeUpdateService(*m_scheduler, *m_desktop)};
    ScopedShared<UpdateWindowController> m_updateWindow;
    ScopedShared<LocalAIDiscovery> m_discovery{makeDiscovery()};
    ScopedShared<LocalAIDownloader> m_downloader{makeDownloader(*m_scheduler, *m_discovery)};
    ScopedShared<SetupController> m_setup{
        std::make_shared<SetupController>(SetupController::Setup{.model = m_model.get().get()})};
    TranslateSessionState m_translation;
    // Windows made by keep(), closed and cleared by closeAll().
    std::vector<QPointer<QWidget>> m_opened;
};

} // namespace vintrel::testing
