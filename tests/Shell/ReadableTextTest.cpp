// Every window of the program, rendered in both appearances (and, where the window is
// see-through, with and without a compositor), read back text by text: each label's text colour
// against the colour drawn behind it.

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
#include "MenuBar/MenuBarView.h"
#include "MenuBar/MenuPanelSurface.h"
#include "MenuBar/PinController.h"
#include "MenuBar/PinPanel.h"
#include "MenuBar/ThumbnailPanel.h"
#include "Platform/AppActivationCoordinator.h"
#include "Preferences/PermissionCoach.h"
#include "Preferences/PreferenceTab.h"
#include "Preferences/PreferencesController.h"
#include "Preferences/PreferencesView.h"
#include "Preferences/SettingsTabBar.h"
#include "Preferences/SetupController.h"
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
namespace {

// The desktop's appearance as the portal states it.
std::shared_ptr<DesktopAppearance> appearance(ColorScheme scheme)
{
    return std::make_shared<DesktopAppearance>(
        [scheme](const QString &nameSpace, const QString &key) -> std::optional<QVariant> {
            if (nameSpace == QLatin1String("org.freedesktop.appearance") &&
                key == QLatin1String("color-scheme"))
                return QVariant(uint(scheme == ColorScheme::dark ? 1 : 2));
            return std::nullopt;
        });
}

const char *name(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

// One text as drawn: where it is, its colour over what lies behind it, and what it must reach.
struct TextSpot {
    QString widget;
    QColor text;
    QColor behind;
    double needed;
};

// What a text-bearing widget draws its text with, and the contrast it must reach: 3:1 for
// tertiary text, 4.5:1 for any other. Tinted texts (accent, status colours) and disabled
// controls are not label colours and are left out.
std::optional<std::pair<QColor, double>> textColour(const QWidget &widget)
{
    if (!widget.isEnabled())
        return std::nullopt;
    if (const auto *text = qobject_cast<const DesignText *>(&widget)) {
        if (text->text().trimmed().isEmpty())
            return std::nullopt;
        switch (text->tone()) {
        case DesignText::Tone::primary:
        case DesignText::Tone::secondary:
            return std::pair(text->resolvedColor(), 4.5);
        case DesignText::Tone::tertiary:
            return std::pair(text->resolvedColor(), 3.0);
        case DesignText::Tone::accent:
        case DesignText::Tone::custom:
            return std::nullopt;
        }
    }
    const QPalette &palette = widget.palette();
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        if (label->text().trimmed().isEmpty() || !label->pixmap().isNull())
            return std::nullopt;
        return std::pair(palette.color(label->foregroundRole()), 4.5);
    }
    if (qobject_cast<const QCheckBox *>(&widget) || qobject_cast<const QRadioButton *>(&widget)) {
        if (static_cast<const QAbstractButton &>(widget).text().isEmpty())
            return std::nullopt;
        return std::pair(palette.color(QPalette::WindowText), 4.5);
    }
    if (const auto *field = qobject_cast<const QLineEdit *>(&widget)) {
        if (field->text().isEmpty())
            return std::nullopt;
        return std::pair(palette.color(QPalette::Text), 4.5);
    }
    if (const auto *popUp = qobject_cast<const QComboBox *>(&widget)) {
        if (popUp->currentText().isEmpty())
            return std::nullopt;
        return std::pair(palette.color(popUp->isEditable() ? QPalette::Text : QPalette::ButtonText),
                         4.5);
    }
    return std::nullopt;
}

QString describe(const QWidget &widget)
{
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
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget.metaObject()->className()), widget.objectName(),
             text.left(40));
}

// Every visible text of `window` as `shown` draws it (the window's picture as it appears on
// screen, the same size as the window).
std::vector<TextSpot> textsOf(QWidget &window, const QImage &shown)
{
    std::vector<TextSpot> spots;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->window() != &window || !widget->isVisibleTo(&window) || widget->width() <= 0 ||
            widget->height() <= 0)
            continue;
        const auto colour = textColour(*widget);
        if (!colour)
            continue;
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        // Off the window's visible part (scrolled away, clipped by an ancestor).
        QRect visible = area;
        for (QWidget *up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
            visible &= QRect(up->mapTo(&window, QPoint(0, 0)), up->size());
        if (visible.width() < 4 || visible.height() < 4)
            continue;
        const QColor behind = dominantColor(shown, visible);
        spots.push_back({describe(*widget), over(colour->first, behind), behind, colour->second});
    }
    return spots;
}

// An update service that fetches from nowhere and opens no window by itself.
std::shared_ptr<UpdateService> makeUpdateService(Scheduler &scheduler, Desktop &desktop)
{
    UpdateService::Setup setup;
    setup.scheduler = &scheduler;
    setup.desktop = &desktop;
    setup.feedUrls = QList<QUrl>{};
    setup.currentVersion = QStringLiteral("1.0");
    return std::make_shared<UpdateService>(setup);
}

// A discovery that finds no copy of the model, without searching the disk.
std::shared_ptr<LocalAIDiscovery> makeDiscovery()
{
    LocalAIDiscovery::Setup setup;
    setup.scan = [](const QString &, const std::atomic<bool> &) {
        return std::optional<QString>();
    };
    return std::make_shared<LocalAIDiscovery>(setup);
}

std::shared_ptr<LocalAIDownloader> makeDownloader(Scheduler &scheduler, LocalAIDiscovery &discovery)
{
    LocalAIDownloader::Setup setup;
    setup.scheduler = &scheduler;
    setup.discovery = &discovery;
    return std::make_shared<LocalAIDownloader>(setup);
}

// A private world for the program's windows.
class ReadableTextTest : public ::testing::Test {
protected:
    ReadableTextTest()
    {
        QDir().mkpath(m_dir.filePath("config"));
        m_display->compositor = false;
    }
    ~ReadableTextTest() override
    {
        closeAll();
        m_history->flush();
    }

    void closeAll()
    {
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
        for (PinPanel *pin : std::vector<PinPanel *>(m_pins->panels()))
            pin->close();
        if (QWidget *window = m_views->editor().window())
            window->close();
        drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    AppModel &model() { return *m_model; }

    // The picture of `window` as it shows on screen: see-through parts over `backdrop`, which is
    // the desktop with a compositor and black without one.
    static QImage picture(QWidget &window, const QColor &backdrop)
    {
        QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        image.setDevicePixelRatio(1);
        return overBackdrop(image, backdrop);
    }

    QTemporaryDir m_dir;
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config"))};
    ScopedEnvironment m_data{"XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data"))};
    ScopedEnvironment m_cache{"XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath("cache"))};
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
    std::vector<QPointer<QWidget>> m_opened;
};

Image sampleCapture()
{
    QImage bitmap(640, 400, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(90, 140, 200));
    return Image::fromQImage(bitmap, 1);
}

class ReadableTextWindows : public ReadableTextTest {
protected:
    QWidget *settingsPane(PreferenceTab tab)
    {
        // A window on screen keeps its tab; the pane is the one it opens on.
        if (QWidget *window = m_settings->window())
            window->close();
        model().showSettings(rawText(tab));
        drainEvents();
        return m_settings->window();
    }

    // A window the test makes itself, kept until the next closeAll().
    QWidget *keep(QWidget *window)
    {
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_opened.emplace_back(window);
        window->show();
        drainEvents();
        return window;
    }

    QWidget *editor()
    {
        CaptureViews::shared().presentEditor(sampleCapture(), model());
        drainEvents();
        return m_views->editor().window();
    }

    std::vector<std::pair<QString, std::function<QWidget *()>>> scenes()
    {
        std::vector<std::pair<QString, std::function<QWidget *()>>> all;
        for (const PreferenceTab tab : allCases<PreferenceTab>()) {
            all.emplace_back(QStringLiteral("Settings ") + rawText(tab),
                             [this, tab] { return settingsPane(tab); });
        }
        all.emplace_back(QStringLiteral("Setup"), [this] {
            m_setup->show();
            drainEvents();
            return static_cast<QWidget *>(m_setup->window());
        });
        all.emplace_back(QStringLiteral("Editor"), [this] { return editor(); });
        all.emplace_back(QStringLiteral("Backdrop panel"), [this]() -> QWidget * {
            editor();
            m_views->editor().view()->openBackdrop();
            drainEvents();
            return m_views->editor().view()->backdropPopover();
        });
        all.emplace_back(QStringLiteral("Popover"), [this]() -> QWidget * {
            const Image capture = sampleCapture();
            model().resetEditorState(capture);
            model().beginShot(capture);
            m_popover->show(capture, capture, model());
            drainEvents();
            return m_popover->panel();
        });
        all.emplace_back(QStringLiteral("Pin"), [this]() -> QWidget * {
            m_pins->pin(sampleCapture());
            drainEvents();
            return m_pins->panels().empty() ? nullptr : m_pins->panels().back();
        });
        all.emplace_back(QStringLiteral("Tray panel"), [this] {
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
            m_translation.finish(QStringLiteral("Hola mundo. Una traducción de prueba."), id,
                                 m_translation.begin(id), std::nullopt);
            return keep(panel);
        });
        all.emplace_back(QStringLiteral("Review"), [this] {
            auto *review = new RecordingReviewView(m_dir.filePath("missing.mp4"));
            review->resize(720, 520);
            return keep(review);
        });
        all.emplace_back(QStringLiteral("Update"), [this] {
            m_updateWindow->show();
            drainEvents();
            return static_cast<QWidget *>(m_updateWindow->window());
        });
        return all;
    }
};

TEST_F(ReadableTextWindows, EveryTextStandsOutFromWhatIsDrawnBehindIt)
{
    QStringList faults;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ScopedShared<DesktopAppearance> desktop(appearance(scheme));
        for (const bool compositor : {false, true}) {
            m_display->compositor = compositor;
            opaqueBacking::forgetCompositor();
            for (const auto &[scene, open] : scenes()) {
                const QString where = QStringLiteral("%1, %2, %3")
                                          .arg(scene, QString::fromLatin1(name(scheme)),
                                               compositor ? QStringLiteral("compositor")
                                                          : QStringLiteral("no compositor"));
                SCOPED_TRACE(where.toStdString());
                QWidget *window = open();
                ASSERT_NE(window, nullptr);
                drainEvents();
                const bool seeThrough = window->testAttribute(Qt::WA_TranslucentBackground);
                if (!seeThrough && compositor)
                    continue; // drawn the same either way
                // With a compositor the desktop shows through; either extreme must do.
                const std::vector<QColor> backdrops =
                    seeThrough && compositor ? std::vector<QColor>{Qt::white, Qt::black}
                                             : std::vector<QColor>{Qt::black};
                for (const QColor &backdrop : backdrops) {
                    const QImage shown = picture(*window, backdrop);
                    // For looking at every window by eye: its pictures go to that folder.
                    if (const QByteArray dir = qgetenv("VINTREL_TEST_SHOTS"); !dir.isEmpty())
                        shown.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') +
                                   QString(where).replace(QLatin1String(", "), "-") + "-" +
                                   backdrop.name() + ".png");
                    for (const TextSpot &spot : textsOf(*window, shown)) {
                        const double ratio = contrastRatio(spot.text, spot.behind);
                        if (ratio < spot.needed)
                            faults << QStringLiteral("%1: %2 %3 on %4 = %5:1 (needs %6)")
                                          .arg(where, spot.widget, spot.text.name(),
                                               spot.behind.name())
                                          .arg(ratio, 0, 'f', 2)
                                          .arg(spot.needed);
                    }
                }
            }
            closeAll();
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReadableTextWindows, ThePopoversStripHidesTheTextOfTheWindowBehindIt)
{
    // A compositor without blur: what lies behind shows only through the strip's material.
    m_display->compositor = true;
    opaqueBacking::forgetCompositor();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(name(scheme));
        ScopedShared<DesktopAppearance> desktop(appearance(scheme));
        QWidget *popover = scenes()[std::size_t(allCases<PreferenceTab>().size()) + 3].second();
        ASSERT_NE(popover, nullptr);
        ASSERT_TRUE(popover->testAttribute(Qt::WA_TranslucentBackground));
        // The strip: the row of action buttons under the preview.
        QRect strip;
        for (QWidget *button : popover->findChildren<QAbstractButton *>())
            strip |= QRect(button->mapTo(popover, QPoint(0, 0)), button->size());
        ASSERT_FALSE(strip.isEmpty());
        // Black text on white behind it, at its worst: a pixel over black beside one over white.
        const QImage overWhite = picture(*popover, Qt::white);
        const QImage overBlack = picture(*popover, Qt::black);
        double worst = 1;
        for (int y = strip.top(); y <= strip.bottom(); ++y) {
            for (int x = strip.left(); x <= strip.right(); ++x)
                worst = std::max(
                    worst, contrastRatio(overWhite.pixelColor(x, y), overBlack.pixelColor(x, y)));
        }
        EXPECT_LT(worst, 1.25) << "text behind the strip shows at " << worst << ":1";
        closeAll();
    }
}

TEST_F(ReadableTextWindows, OnlyTheKeyboardLeavesAFocusRingOnASettingsTab)
{
    QWidget *window = settingsPane(PreferenceTab::general);
    ASSERT_NE(window, nullptr);
    PreferencesView &view = *m_settings->view();
    SettingsTabButton *general = view.tabBar()->button(PreferenceTab::general);
    SettingsTabButton *capture = view.tabBar()->button(PreferenceTab::capture);
    QApplication::setActiveWindow(window);
    drainEvents();
    // The window hands its first button the focus as it opens.
    ASSERT_TRUE(general->hasFocus());

    // Opened on General, then another tab chosen with the mouse.
    const QPointF middle = QRectF(capture->rect()).center();
    sendPress(capture, middle);
    sendRelease(capture, middle);
    drainEvents();
    view.finishSlide();
    ASSERT_EQ(view.tab(), PreferenceTab::capture);
    const QImage generalShown = general->grab().toImage();
    const QImage captureShown = capture->grab().toImage();

    // The same buttons with no focus anywhere.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    EXPECT_EQ(generalShown, general->grab().toImage()) << "a ring stays on General";
    EXPECT_EQ(captureShown, capture->grab().toImage());

    // The keyboard's focus is marked: Tab from the selected tab moves the focus and its ring on.
    QApplication::setActiveWindow(window);
    capture->setFocus(Qt::MouseFocusReason);
    const QImage plain = capture->grab().toImage();
    ASSERT_TRUE(capture->hasFocus());
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(capture, &tab);
    drainEvents();
    ASSERT_TRUE(general->hasFocus());
    EXPECT_TRUE(general->showsFocusRing());
    EXPECT_FALSE(capture->showsFocusRing());
    EXPECT_EQ(capture->grab().toImage(), plain);
    EXPECT_NE(general->grab().toImage(), generalShown) << "no ring where the keyboard went";
}

} // namespace
} // namespace vintrel::testing
