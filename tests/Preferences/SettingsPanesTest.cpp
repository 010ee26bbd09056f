/*
 * Drives each settings pane as a user would, through clicks, picker indexes, slider values and
 * synthetic key presses, and checks both what the pane shows and what reaches the stored
 * preferences. The fixture's members for the display, folder dialog, desktop, hotkeys, coach and
 * update feed let each test set the outside world first and then observe. Several tests seed
 * values outside the controls' ranges to show that panes display stored values without rewriting
 * them. Asynchronous work, such as translation tests, update checks and report building, is
 * awaited with waitFor or drained before the test ends.
 */
#include "App/CapturePreferences.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoSwitch.h"
#include "Design/SettingsKit/PeltoSettingsNote.h"
#include "Design/SettingsKit/PeltoSettingsSection.h"
#include "Design/SettingsKit/PeltoSettingsToggleRow.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "Platform/LaunchAtLogin.h"
#include "Preferences/AboutSettings.h"
#include "Preferences/AdvancedSettings.h"
#include "Preferences/CaptureSettingsPane.h"
#include "Preferences/GeneralSettings.h"
#include "Preferences/PreferencesView.h"
#include "Preferences/SettingsControls.h"
#include "Preferences/ShortcutRecorder.h"
#include "Preferences/ShortcutSettings.h"
#include "Preferences/TranslateSettingsPane.h"

#include "SettingsFixture.h"
#include "support/FakeApertium.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSlider>
#include <QToolButton>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class SettingsPanesTest : public SettingsFixture {
protected:
    // Panes whose constructor takes the application model get the fixture's model, and the others
    // are built bare. The pane is resized and shown because a child row reports isVisible true
    // only once its top-level widget is shown.
    template <typename Pane> std::unique_ptr<Pane> open()
    {
        std::unique_ptr<Pane> pane;
        if constexpr (std::is_constructible_v<Pane, AppModel &>)
            pane = std::make_unique<Pane>(*m_model);
        else
            pane = std::make_unique<Pane>();
        pane->resize(680, 600);
        pane->show();
        return pane;
    }

    // What a user's click on a switch does.
    static void flip(PeltoSettingsToggleRow *row) { row->toggle()->click(); }

    // The application comes to the front again.
    static void activate()
    {
        // The inactive state is emitted first, so listeners always see a change into the active
        // state.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    }

    // Reads the stored preference file whole. A file that cannot be opened yields an empty array,
    // which the first test rules out for its baseline.
    QByteArray preferencesBytes() const
    {
        QFile file(preferencesPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(SettingsPanesTest, OpeningAndClosingEveryPaneWritesNothing)
{
    // Values outside the controls' ranges are stored too: each pane must show, not fix, them.
    CapturePreferences::setThumbnailTimeout(45);
    // 20001 is off the stop-after grid, 0.57 reads back as 56%, and 45 lies above the hide-after
    // slider's top, where the capture test finds it at 20.
    CapturePreferences::setScrollingMaxHeight(20001);
    CapturePreferences::setJpegQuality(0.57);
    CapturePreferences::setSaveFormat(SaveFormat::jpeg);
    store().setInteger(QStringLiteral("delayedCaptureSeconds"), 45);
    TranslateSettings::setEngine(TranslateEngineKind::apple);
    TranslateSettings::setTargetLanguage(QStringLiteral("xx"));
    // Flushing before the snapshot makes the file hold every seeded value, so the later comparison
    // measures only what the panes write.
    store().flush();
    const QByteArray before = preferencesBytes();
    ASSERT_FALSE(before.isEmpty());

    m_settings->show(std::nullopt);
    PreferencesView &view = *m_settings->view();
    // finishSlide completes the tab animation and drainEvents runs queued work, so each pane is
    // fully built and shown before the next tab is chosen.
    for (const PreferenceTab tab : allCases<PreferenceTab>()) {
        view.go(tab);
        view.finishSlide();
        drainEvents();
    }
    view.go(PreferenceTab::general);
    m_settings->window()->close();
    drainEvents();
    // A second flush pushes out anything the panes or the close wrote. Comparing raw bytes catches
    // any key that was added, removed or changed.
    store().flush();
    EXPECT_EQ(preferencesBytes(), before);
}

TEST_F(SettingsPanesTest, GeneralShowsQualityOnlyForLossyFormatsAndWritesEachSliderValue)
{
    CapturePreferences::setJpegQuality(0.57);
    auto pane = open<GeneralSettings>();
    // With the fixture's default format the quality row is hidden, and the format row, then last
    // in its section, drops its divider.
    EXPECT_FALSE(pane->qualityRow()->isVisible());
    EXPECT_FALSE(pane->formatRow()->showsDivider());

    pane->formatPicker()->setCurrentIndex(pane->formatPicker()->findData(int(SaveFormat::jpeg)));
    EXPECT_EQ(CapturePreferences::saveFormat(), SaveFormat::jpeg);
    EXPECT_TRUE(pane->qualityRow()->isVisible());
    EXPECT_TRUE(pane->formatRow()->showsDivider());
    // The stored 0.57 is shown truncated to 56% and kept as 0.57, not rewritten to the slider's
    // nearest position.
    EXPECT_EQ(pane->qualityText(), QStringLiteral("56%"));
    EXPECT_DOUBLE_EQ(CapturePreferences::jpegQuality(), 0.57);

    // Each slider position is written as qualityOfPosition maps it. The top position, 700, maps to
    // full quality, hence 100% afterwards.
    for (const int position : {0, 350, 700}) {
        pane->qualitySlider()->setValue(position);
        EXPECT_DOUBLE_EQ(CapturePreferences::jpegQuality(),
                         GeneralSettings::qualityOfPosition(position));
    }
    EXPECT_EQ(pane->qualityText(), QStringLiteral("100%"));

    // tiff hides the quality row again, as the default format does.
    pane->formatPicker()->setCurrentIndex(pane->formatPicker()->findData(int(SaveFormat::tiff)));
    EXPECT_FALSE(pane->qualityRow()->isVisible());
}

TEST_F(SettingsPanesTest, GeneralChoosesAFolderThroughTheDialogAndKeepsItOnCancel)
{
    auto pane = open<GeneralSettings>();
    const QString before = CapturePreferences::screenshotsFolder();
    // With no answer set, the folder dialog acts as cancelled: the folder stays the same, and the
    // single request shows the dialog opened on the current folder.
    static_cast<QAbstractButton *>(pane->chooseFolderButton())->click();
    EXPECT_EQ(CapturePreferences::screenshotsFolder(), before);
    ASSERT_EQ(m_folders->requests.size(), 1u);
    EXPECT_EQ(m_folders->requests[0].directory, before);

    m_folders->answer = path("Shots");
    static_cast<QAbstractButton *>(pane->chooseFolderButton())->click();
    EXPECT_EQ(CapturePreferences::screenshotsFolder(), path("Shots"));
    EXPECT_EQ(pane->folderLabel()->path(), path("Shots"));

    // Picker index 1 maps to the editor action, and the auto-save flip turns on a setting that
    // starts off.
    pane->afterPicker()->setCurrentIndex(1);
    EXPECT_EQ(CapturePreferences::afterCapture(), AfterCaptureAction::editor);
    flip(pane->autoSaveRow());
    EXPECT_TRUE(CapturePreferences::autoSave());
}

TEST_F(SettingsPanesTest, TheUpdateSwitchIsOffAndSaysWhyInABuildWithoutAnUpdateHost)
{
    // The fixture's service has no feed, as a build without an update host: whatever is
    // stored, the switch is off and cannot be turned on.
    {
        // The braces destroy this pane before the second service and pane are created.
        auto pane = open<GeneralSettings>();
        PeltoSettingsToggleRow *row = pane->autoUpdatesRow();
        EXPECT_FALSE(row->isOn());
        EXPECT_FALSE(row->toggle()->isEnabled());
        EXPECT_EQ(row->subtitle(), QStringLiteral("Updates are not configured in this build."));
        flip(row);
        EXPECT_FALSE(row->isOn());
        EXPECT_TRUE(UpdateService::autoCheck()) << "the stored choice stays as it was";
    }

    TestHttpServer server;
    // A service whose feed is on the local test server makes the switch live. It shows the stored
    // choice, on, and a flip writes off.
    ScopedShared<UpdateService> updates(
        makeUpdateService({server.url("/feed.json")}, *m_scheduler, *m_desktop));
    auto pane = open<GeneralSettings>();
    PeltoSettingsToggleRow *row = pane->autoUpdatesRow();
    EXPECT_TRUE(row->isOn());
    EXPECT_TRUE(row->toggle()->isEnabled());
    EXPECT_EQ(row->subtitle(), QStringLiteral("When a newer build is published, Vintrel offers to "
                                              "download and install it."));
    flip(row);
    EXPECT_FALSE(UpdateService::autoCheck());
}

TEST_F(SettingsPanesTest, AFailedLoginItemChangeLeavesTheSwitchOffWithTheReason)
{
    // The autostart folder cannot be made (a file stands in its place), so the desktop entry
    // cannot be written, whoever runs the test.
    QFile blocker(path("config/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto pane = open<GeneralSettings>();
    // Launch at login starts off, so this flip asks for it to be enabled.
    ASSERT_FALSE(pane->launchAtLoginRow()->isOn());
    flip(pane->launchAtLoginRow());
    // After the failed write the switch falls back to off instead of showing the requested state.
    // The model's status line carries the reason after the fixed prefix.
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_FALSE(pane->launchAtLoginRow()->isOn());
    EXPECT_TRUE(m_model->status().startsWith(QStringLiteral("Login item failed — ")))
        << m_model->status().toStdString();

    // Removing the blocking file lets the autostart folder be created, so the same flip now
    // succeeds.
    ASSERT_TRUE(QFile::remove(path("config/autostart")));
    flip(pane->launchAtLoginRow());
    EXPECT_TRUE(pane->launchAtLoginRow()->isOn());
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
}

TEST_F(SettingsPanesTest, PermissionRowsFollowTheNextActivation)
{
    // The display answers no access with a reason and no input synthesis, so both permission rows
    // start ungranted and the scrolling section shows a footer.
    m_display->accessAnswer = {false, QStringLiteral("No X server")};
    m_display->synthesizesInput = false;
    auto general = open<GeneralSettings>();
    auto capture = open<CaptureSettingsPane>();
    EXPECT_FALSE(general->screenRecording()->isGranted());
    EXPECT_EQ(general->screenRecording()->button()->text(), QStringLiteral("Grant access…"));
    EXPECT_TRUE(capture->scrollingSection()->footer().has_value());

    // Granted in the background: nothing changes until the application is active again.
    m_display->accessAnswer = {true, {}};
    m_display->synthesizesInput = true;
    EXPECT_FALSE(general->screenRecording()->isGranted());
    // Only the activation makes the panes ask the display again. After it, the button turns into a
    // guide link and the scrolling footer goes away.
    activate();
    EXPECT_TRUE(general->screenRecording()->isGranted());
    EXPECT_EQ(general->screenRecording()->button()->text(), QStringLiteral("Show guide…"));
    EXPECT_TRUE(capture->accessibility()->isGranted());
    EXPECT_FALSE(capture->scrollingSection()->footer().has_value());

    // "Show guide…" starts the coach although access is granted.
    capture->accessibility()->button()->click();
    // Each click replaces the coached permission, so the later screen-recording click wins.
    EXPECT_EQ(m_coach->coaching(), PermissionKind::accessibility);
    general->screenRecording()->button()->click();
    EXPECT_EQ(m_coach->coaching(), PermissionKind::screenRecording);
}

TEST_F(SettingsPanesTest, CaptureShowsOutOfRangeValuesAndWritesEachChange)
{
    CapturePreferences::setThumbnailTimeout(45);
    auto pane = open<CaptureSettingsPane>();
    EXPECT_EQ(pane->hideAfterText(), QStringLiteral("45s"));
    EXPECT_EQ(pane->hideAfterSlider()->value(), 20);
    EXPECT_EQ(pane->stopAfterStepper()->text(), QStringLiteral("20000 px"));
    EXPECT_EQ(pane->delayStepper()->text(), QStringLiteral("3 seconds"));

    pane->hideAfterSlider()->setValue(0);
    EXPECT_EQ(pane->hideAfterText(), QStringLiteral("Never"));
    EXPECT_DOUBLE_EQ(CapturePreferences::thumbnailTimeout(), 0);

    flip(pane->thumbStayRow());
    EXPECT_TRUE(CapturePreferences::thumbnailUntilUsed());
    EXPECT_FALSE(pane->hideAfterRow()->isVisible());
    EXPECT_FALSE(pane->thumbStayRow()->showsDivider());
    flip(pane->thumbStayRow());
    EXPECT_TRUE(pane->hideAfterRow()->isVisible());
    EXPECT_DOUBLE_EQ(CapturePreferences::thumbnailTimeout(), 0);

    pane->stopAfterStepper()->stepUp();
    EXPECT_EQ(CapturePreferences::scrollingMaxHeight(), 22000);
    for (int i = 0; i < 40; ++i)
        pane->delayStepper()->stepDown();
    EXPECT_EQ(CapturePreferences::delayedCaptureSeconds(), 1);
    EXPECT_EQ(pane->delayStepper()->text(), QStringLiteral("1 second"));

    flip(pane->hideDesktopRow());
    EXPECT_TRUE(CapturePreferences::hideDesktopIcons());
    EXPECT_TRUE(m_model->hideDesktopIcons());

    pane->escPicker()->setCurrentIndex(3);
    EXPECT_EQ(CapturePreferences::escAction(), EscAction::copyAndSave);
    pane->windowModePicker()->setCurrentIndex(0);
    EXPECT_EQ(CapturePreferences::windowCaptureMode(), WindowCaptureMode::trimShadow);
}

TEST_F(SettingsPanesTest, ShortcutsMarkRefusedAndSharedCombinations)
{
    // Installing registers the default combinations, so no row starts out marked.
    m_hotkeyCenter->install();
    auto pane = open<ShortcutSettings>();
    const auto marked = [&](HotkeyAction action) { return pane->recorder(action)->isConflicted(); };
    // The user clicks the row's recorder and presses keys (X key codes).
    const auto press = [&](HotkeyAction action, quint32 xKey, Qt::KeyboardModifiers mods) {
        ShortcutRecorder *recorder = pane->recorder(action);
        recorder->toggleRecording();
        // The Qt key is Key_unknown and the X key code travels as the native scan code, so what
        // gets stored depends on the native code alone.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, mods, xKey, 0, 0);
        QApplication::sendEvent(recorder, &key);
    };
    for (const HotkeyAction action : allCases<HotkeyAction>())
        EXPECT_FALSE(marked(action));

    // Another program holds Ctrl+Alt+Shift+5 (X key 14), the window capture's default.
    m_hotkeys->taken.insert(14);
    // Reinstalling makes the held key a refused registration. The pane is hidden and shown again
    // so that it rereads which registrations were refused.
    m_hotkeyCenter->reinstall();
    pane->hide();
    pane->show();
    EXPECT_TRUE(marked(HotkeyAction::window));
    EXPECT_EQ(pane->recorder(HotkeyAction::window)->conflictText(),
              QString::fromUtf8(ShortcutRecorder::conflictTooltip));

    // Ctrl+Alt+N (X key 57) on two rows: both stored, both marked.
    press(HotkeyAction::ocr, 57, Qt::ControlModifier | Qt::AltModifier);
    press(HotkeyAction::record, 57, Qt::ControlModifier | Qt::AltModifier);
    // The stored form uses its own key code and modifier bits, not the X key code 57.
    const KeyCombo ctrlAltN{45, KeyCombo::commandBit | KeyCombo::optionBit};
    EXPECT_EQ(CapturePreferences::hotkey(QStringLiteral("ocr")), ctrlAltN);
    EXPECT_EQ(CapturePreferences::hotkey(QStringLiteral("record")), ctrlAltN);
    EXPECT_TRUE(marked(HotkeyAction::ocr));
    EXPECT_TRUE(marked(HotkeyAction::record));
    EXPECT_EQ(pane->recorder(HotkeyAction::ocr)->conflictText(),
              QString::fromUtf8(ShortcutSettings::sharedComboTooltip));

    // Esc changes nothing; Backspace switches the row off and both marks go.
    press(HotkeyAction::ocr, 9, Qt::NoModifier);
    EXPECT_EQ(CapturePreferences::hotkey(QStringLiteral("ocr")), ctrlAltN);
    press(HotkeyAction::ocr, 22, Qt::NoModifier);
    EXPECT_TRUE(CapturePreferences::isHotkeyDisabled(QStringLiteral("ocr")));
    EXPECT_EQ(pane->recorder(HotkeyAction::ocr)->text(), QStringLiteral("—"));
    // Once ocr is switched off, record's combination is no longer shared, so its mark goes too.
    EXPECT_FALSE(marked(HotkeyAction::ocr));
    EXPECT_FALSE(marked(HotkeyAction::record));

    // Restore defaults brings every default back; the held one stays marked.
    static_cast<QAbstractButton *>(pane->restoreButton())->click();
    EXPECT_FALSE(CapturePreferences::isHotkeyDisabled(QStringLiteral("ocr")));
    EXPECT_EQ(pane->recorder(HotkeyAction::record)->combo(),
              hotkeyActions::defaultCombo(HotkeyAction::record));
    EXPECT_TRUE(marked(HotkeyAction::window));
}

TEST_F(SettingsPanesTest, OpenKeyboardSettingsStartsOnlyAKnownToolByPath)
{
    auto pane = open<ShortcutSettings>();
    static_cast<QAbstractButton *>(pane->keyboardSettingsButton())->click();
    // The expectation is computed from which tools are executable on this machine, so the test
    // holds whether or not one is installed. A found tool is started once, with its program and
    // arguments joined by spaces.
    const auto tool = ShortcutSettings::keyboardSettingsTool(
        [](const QString &program) { return QFileInfo(program).isExecutable(); });
    if (tool)
        EXPECT_EQ(m_desktop->calls,
                  QStringList{QStringLiteral("start ") +
                              (QStringList{tool->program} + tool->arguments).join(u' ')});
    else
        EXPECT_TRUE(m_desktop->calls.isEmpty());
}

TEST_F(SettingsPanesTest, TranslateKeepsAnEngineThatCannotRunWithItsNote)
{
    ScopedShared<Apertium, FakeApertium> apertium;
    apertium->installed.clear(); // Apertium without a language pair
    // The engine is stored before the pane opens, so the checks show the pane keeping it instead
    // of choosing one that can run.
    TranslateSettings::setEngine(TranslateEngineKind::apple);
    auto pane = open<TranslateSettingsPane>();
    EXPECT_EQ(pane->engine(), TranslateEngineKind::apple);
    EXPECT_EQ(TranslateSettings::engine(), TranslateEngineKind::apple);
    EXPECT_EQ(pane->enginePicker()->currentData().toInt(), int(TranslateEngineKind::apple));
    EXPECT_TRUE(pane->appleNote()->isVisible());
    // This build has no cloud address, so the note does not send the user there.
    EXPECT_EQ(pane->appleNote()->label()->text(),
              QStringLiteral("Apertium or a language pair for it is not installed. On-device "
                             "translation needs both: install apertium and a pair such as "
                             "apertium-eng-spa."));
    EXPECT_FALSE(pane->cloudNote()->isVisible());
    // The test button stays enabled for an engine that cannot run, and its label names that
    // engine.
    EXPECT_TRUE(pane->testButton()->isEnabled());
    EXPECT_EQ(pane->testButton()->text(), QStringLiteral("Test On this computer"));

    // The cloud engine is listed with why it cannot run, and stored only when the user picks
    // it.
    const int cloud = pane->enginePicker()->findData(int(TranslateEngineKind::cloud));
    EXPECT_EQ(pane->enginePicker()->itemText(cloud),
              QStringLiteral("Translate API — Not configured in this build"));
    // Picking the cloud engine writes it at once and swaps the notes. The engine row and the test
    // row then follow the picked engine.
    pane->enginePicker()->setCurrentIndex(cloud);
    EXPECT_EQ(TranslateSettings::engine(), TranslateEngineKind::cloud);
    EXPECT_FALSE(pane->appleNote()->isVisible());
    EXPECT_TRUE(pane->cloudNote()->isVisible());
    EXPECT_EQ(pane->engineRow()->subtitle(), QStringLiteral("Not configured in this build."));
    EXPECT_EQ(pane->testRow()->title(), QStringLiteral("Translate API"));

    pane->targetPicker()->setCurrentIndex(pane->targetPicker()->findData("zh-Hant"));
    EXPECT_EQ(TranslateSettings::targetLanguage(), QStringLiteral("zh-Hant"));

    // The local-model engine, stored while no model server answers: its note speaks of the
    // server the model runs in, not of installing a model here.
    TranslateSettings::setEngine(TranslateEngineKind::localModel);
    // The engine was changed behind the first pane, so a fresh pane is opened to show it.
    auto local = open<TranslateSettingsPane>();
    EXPECT_TRUE(local->localModelNote()->isVisible());
    EXPECT_FALSE(local->appleNote()->isVisible());
    EXPECT_EQ(local->localModelNote()->label()->text(),
              QStringLiteral("Connect a local model server in Settings → Intelligence to use it "
                             "for translation."));
}

TEST_F(SettingsPanesTest, TranslateTestShowsItsResultAndIsDroppedWhenThePaneGoes)
{
    TestHttpServer server;
    using Response = TestHttpServer::Response;
    // The endpoint and token are written straight into the store, pointing translation requests at
    // the local server.
    store().setString(QStringLiteral("translateEndpoint"), server.url("/translate").toString());
    store().setString(QStringLiteral("translateClientToken"), QStringLiteral("token"));
    TranslateSettings::setTargetLanguage(QStringLiteral("de"));
    server.respond(QStringLiteral("/translate"), Response::withBody(R"({"translated":"Hallo"})"));

    auto pane = open<TranslateSettingsPane>();
    // While the request is out, the pane reports testing, shows a progress line and disables its
    // button.
    pane->testButton()->click();
    EXPECT_TRUE(pane->isTesting());
    EXPECT_EQ(pane->testStatus(), QStringLiteral("Sending a short test phrase…"));
    EXPECT_FALSE(pane->testButton()->isEnabled());
    EXPECT_EQ(pane->testButton()->text(), QStringLiteral("Testing…"));
    ASSERT_TRUE(waitFor([&] { return !pane->isTesting(); }));
    EXPECT_FALSE(pane->testFailed());
    EXPECT_EQ(pane->testStatus(), QStringLiteral("“Hello” → “Hallo”"));

    // A reply that stalls while the user leaves the tab reaches nothing. Another target, so
    // the phrase is not answered from the cache.
    TranslateSettings::setTargetLanguage(QStringLiteral("fr"));
    Response stalled = Response::withBody(R"({"translated":"Hallo"})");
    stalled.stallAfter = 4;
    server.respond(QStringLiteral("/translate"), stalled);
    pane->testButton()->click();
    // Waiting for the second request makes sure the stalled reply is in flight before the pane is
    // destroyed.
    ASSERT_TRUE(waitFor([&] { return server.requestCount(QStringLiteral("/translate")) == 2; }));
    // The pane is destroyed first and the stall released afterwards, so the reply arrives with no
    // pane left. drainEvents runs that delivery inside the test.
    pane.reset();
    server.releaseStalls();
    drainEvents();
}

// A build without a support address keeps the report with the logs and says where it is.
TEST_F(SettingsPanesTest, AdvancedReportAProblemSavesTheReportAndSaysWhere)
{
    if (!QFile::exists("/usr/bin/zip"))
        GTEST_SKIP() << "zip is needed";
    // A logged line gives the diagnostics folder content before the report is built.
    DiagnosticLogger::log(QStringLiteral("Captured 800×600"));
    auto pane = open<AdvancedSettings>();
    EXPECT_FALSE(pane->reportNote()->isVisible());
    // The button is found by its object name. The report is built asynchronously, hence the longer
    // wait.
    pane->findChild<QAbstractButton *>(QStringLiteral("reportProblem"))->click();
    ASSERT_TRUE(waitFor([&] { return pane->reportNote()->isVisible(); }, 20000));
    const QString archive = QDir(DiagnosticLogger::shared().folder())
                                .filePath(QStringLiteral("Vintrel-diagnostics.zip"));
    EXPECT_EQ(pane->reportNote()->label()->text(),
              QStringLiteral("The report is saved as %1.").arg(archive));
    EXPECT_GT(QFileInfo(archive).size(), 0);
    // The saved archive is also revealed through the desktop, once.
    EXPECT_EQ(m_desktop->calls, QStringList{QStringLiteral("reveal ") + archive});
}

TEST_F(SettingsPanesTest, AdvancedCountsTheShotsOnDiskAndClearsThem)
{
    // Three small shots saved through the history store give the pane a known count.
    for (int i = 0; i < 3; ++i) {
        CaptureShot shot;
        shot.id = QUuid::createUuid();
        QImage pixels(4, 4, QImage::Format_ARGB32_Premultiplied);
        pixels.fill(Qt::red);
        shot.image = Image::fromQImage(pixels, 1);
        shot.createdAt = QDateTime::currentDateTimeUtc();
        m_history->save(shot);
    }
    auto pane = open<AdvancedSettings>();
    EXPECT_EQ(pane->onDiskText(), QStringLiteral("3"));
    EXPECT_TRUE(pane->clearButton()->isEnabled());

    // Off keeps the shots on disk and counts them again.
    flip(pane->historyRow());
    EXPECT_FALSE(CaptureHistoryStore::isEnabled());
    EXPECT_EQ(pane->historyOnDisk(), 3);

    // Clearing removes the stored shots even with history switched off, and the button disables
    // once the count is zero.
    pane->clearButton()->click();
    EXPECT_EQ(pane->onDiskText(), QStringLiteral("0"));
    EXPECT_FALSE(pane->clearButton()->isEnabled());
    EXPECT_EQ(m_history->storedCount(), 0);

    // The diagnostics switch is the stored setting itself.
    m_logger->setEnabled(false);
    drainEvents();
    EXPECT_FALSE(pane->diagnosticsRow()->isOn());
    flip(pane->diagnosticsRow());
    EXPECT_TRUE(m_logger->isEnabled());

    // Picker indexes map to options: 2 is rgb here, and index 0 of the recent-click picker is the
    // thumbnail.
    pane->colorFormatPicker()->setCurrentIndex(2);
    EXPECT_EQ(CapturePreferences::colorFormat(), ColorFormat::rgb);
    // The URL scheme setting starts on, so the flip turns it off.
    flip(pane->urlSchemeRow());
    EXPECT_FALSE(CapturePreferences::urlSchemeEnabled());
    pane->recentClickPicker()->setCurrentIndex(0);
    EXPECT_EQ(CapturePreferences::recentClickAction(), AfterCaptureAction::thumbnail);
}

TEST_F(SettingsPanesTest, AboutFollowsTheUpdateService)
{
    // Empty version and build strings fall back to 1.0 and 1, and given strings are joined as "2.3
    // (41)".
    EXPECT_EQ(AboutSettings::version(QString(), QString()), QStringLiteral("1.0 (1)"));
    EXPECT_EQ(AboutSettings::version(QStringLiteral("2.3"), QStringLiteral("41")),
              QStringLiteral("2.3 (41)"));

    {
        // The fixture's service has no feed, as a build without an update host.
        auto pane = open<AboutSettings>();
        EXPECT_EQ(pane->statusText(), QStringLiteral("Updates are not configured in this build."));
        // Without a feed a click does nothing: the status line stays, the button stays enabled and
        // no check time is recorded.
        pane->checkButton()->click();
        EXPECT_EQ(pane->statusText(), QStringLiteral("Updates are not configured in this build."));
        EXPECT_TRUE(pane->checkButton()->isEnabled());
        EXPECT_TRUE(pane->lastCheckedLine().isEmpty());
    }

    TestHttpServer server;
    auto service = makeUpdateService({server.url("/feed.json")}, *m_scheduler, *m_desktop);
    ScopedShared<UpdateService> updates(service);
    auto pane = open<AboutSettings>();
    EXPECT_EQ(pane->statusText(), QStringLiteral("Not checked yet"));
    EXPECT_TRUE(pane->lastCheckedLine().isEmpty());

    // A check that fails leaves no "Last checked" line.
    server.setFallback(TestHttpServer::Response::withBody("nope", 500));
    service->check(false);
    // The check is started on the service rather than through the pane, yet the pane follows it:
    // the button disables and the status shows progress while it runs.
    EXPECT_FALSE(pane->checkButton()->isEnabled());
    EXPECT_EQ(pane->statusText(), QStringLiteral("Checking…"));
    ASSERT_TRUE(waitFor([&] { return !service->isChecking(); }));
    EXPECT_TRUE(pane->checkButton()->isEnabled());
    EXPECT_EQ(pane->statusText(), QStringLiteral("Could not check for updates"));
    EXPECT_TRUE(pane->lastCheckedLine().isEmpty());

    // A valid feed makes the next check succeed, and only then does a Last checked line appear.
    server.setFallback(TestHttpServer::Response::withBody(
        R"({"version":"1.0","url":"https://example.invalid/v.zip"})"));
    pane->checkButton()->click();
    ASSERT_TRUE(waitFor([&] { return !service->isChecking(); }));
    EXPECT_TRUE(pane->lastCheckedLine().startsWith(QStringLiteral("Last checked ")))
        << pane->lastCheckedLine().toStdString();
}
