/*
 * Drives the intelligence settings pane as a real widget tree on an X server, checking both what
 * the user sees and what lands in the preference store. The fixture serves a small model catalog
 * from a local TestHttpServer. showPane then builds a LocalAIDiscovery, a LocalAIDownloader fed by
 * a ManualScheduler, and the pane over them, in that order, because the pane takes both by
 * reference. Tests find child widgets by object name, click or edit them, and wait on the
 * downloader's phase or on widget text through waitFor. Folder dialogs and desktop opens go to the
 * FakeFolderDialog and FakeDesktop held in ScopedShared members, whose answer, requests and calls
 * the tests set and read.
 */
#include "Intelligence/Model/IntelligenceSettings.h"
#include "Intelligence/Model/IntelligenceModelsBlock.h"
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Intelligence/Model/LocalAIDownloader.h"
#include "Intelligence/Model/LocalAIFoundCopyBanner.h"
#include "Intelligence/Model/LocalAIHardware.h"
#include "Intelligence/Model/LocalModelServerStatus.h"
#include "Intelligence/Recognition/IntelligencePreferences.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoSwitch.h"
#include "Design/SettingsKit/PeltoSettingsToggleRow.h"
#include "ModelTestEnvironment.h"
#include "support/DrainEvents.h"
#include "support/FakeDesktop.h"
#include "support/FakePlatform.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/ScopedShared.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;
using Kind = LocalAIPhase::Kind;
using Response = TestHttpServer::Response;

namespace {

// Answers the next alert with the button of that text, once it is on screen.
void answerNextAlert(const QString &button)
{
    // The answer comes from a timer polling every 10 ms because the alert is modal and appears
    // during the click that opens it. The timer is set up before that click, and it fires inside
    // whatever event loop runs while the alert is up.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // There is no modal box yet, or the modal widget is not a QMessageBox, so polling goes on.
        if (!box)
            return;
        for (QAbstractButton *candidate : box->buttons()) {
            if (candidate->text() == button) {
                // Scheduling the timer's deletion makes it answer only one alert. deleteLater lets
                // the running timeout handler finish before the object goes.
                poll->deleteLater();
                candidate->click();
                return;
            }
        }
    });
    poll->start(10);
}

class IntelligenceSettingsTest : public ::testing::Test {
protected:
    // m_server is declared before m_catalog, and members are initialized in declaration order, so
    // the server exists when the catalog takes its root URL.
    IntelligenceSettingsTest()
        : m_catalog(smallCatalog(m_server.url("/").toString())),
          m_scheduler(std::make_shared<ManualScheduler>())
    {
        // Off an X server nothing is registered, and SetUp then skips the test. The same check
        // appears here because the constructor runs before SetUp.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        // Every catalog file is served at its catalog path with content of its listed size. A
        // download therefore succeeds unless a test replaces one of these responses.
        for (const LocalAIModelFile &file : m_catalog.files)
            m_server.respond(urlPath(file.name),
                             Response::withBody(modelFileContent(file.name, file.bytes)));
    }
    ~IntelligenceSettingsTest() override
    {
        // The pane goes first because it holds references to the downloader and the discovery; the
        // downloader goes next because it holds a pointer to the discovery. All three are gone
        // before the hardware override is cleared, which plain member destruction would only do
        // after this body.
        m_pane.reset();
        m_downloader.reset();
        m_discovery.reset();
        // Clears the override that showPane set, so the next test does not inherit it.
        LocalAIHardware::setAppleSiliconForTesting(std::nullopt);
    }

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
    }

    // Builds and shows the pane; the discovery's scans answer `found`.
    // Without `canRun`, the local model server's answer decides.
    void showPane(std::optional<bool> canRun, std::optional<QString> found = std::nullopt)
    {
        LocalAIHardware::setAppleSiliconForTesting(canRun);
        // The scan function ignores its folder and cancel flag and returns `found` for every scan.
        m_discovery = std::make_unique<LocalAIDiscovery>(LocalAIDiscovery::Setup{
            m_catalog, [found](const QString &, const std::atomic<bool> &) { return found; }});
        LocalAIDownloader::Setup setup;
        setup.catalog = m_catalog;
        setup.scheduler = m_scheduler.get();
        setup.discovery = m_discovery.get();
        // Lets the downloader fetch from the test server, which listens over plain HTTP on
        // loopback.
        setup.allowLoopbackHttp = true;
        m_downloader = std::make_unique<LocalAIDownloader>(std::move(setup));
        m_pane = std::make_unique<IntelligenceSettings>(*m_downloader, *m_discovery);
        m_pane->resize(700, 900);
        m_pane->show();
        // Waits for the first discovery scan to end as well as for the pane to show. The banner
        // and search line therefore already reflect `found` when a test looks at them.
        ASSERT_TRUE(waitFor([&] { return m_pane->isVisible() && !m_discovery->isSearching(); }));
    }

    template <typename T = QWidget> T *find(const char *name) const
    {
        // Returns null when no descendant has that object name, so callers check the result before
        // use.
        return m_pane->findChild<T *>(QString::fromLatin1(name));
    }
    bool shown(const char *name) const
    {
        QWidget *widget = find(name);
        // Uses isVisibleTo the pane rather than isVisible, so the answer follows the widget's own
        // visibility and that of its ancestors inside the pane. A missing widget counts as not
        // shown.
        return widget && widget->isVisibleTo(m_pane.get());
    }
    void click(const char *name)
    {
        auto *button = find<QAbstractButton>(name);
        // Fails the test with the missing name instead of dereferencing null; the assertion
        // returns from this void helper.
        ASSERT_TRUE(button) << name;
        button->click();
    }
    QString urlPath(const QString &name) const
    {
        // Builds the path a catalog file is served at. For example, repo r, revision v and file
        // config.json give /r/resolve/v/config.json.
        return "/" + m_catalog.repoID + "/resolve/" + m_catalog.revision + "/" + name;
    }
    QString install() const { return m_catalog.installDirectory(m_environment.modelsFolder()); }
    LocalAIPhase phase() const { return m_downloader->phase(); }
    bool storedUseModel() const
    {
        // Reads the raw stored key rather than going through IntelligencePreferences, so the check
        // sees what was actually written.
        return m_environment.store().object("pelto.intelligence.useInstalledModel").toBool();
    }

    // Declared mutable because the const helpers install() and storedUseModel() call into it.
    mutable ModelTestEnvironment m_environment;
    TestHttpServer m_server;
    const LocalAICatalog m_catalog;
    std::shared_ptr<ManualScheduler> m_scheduler;
    ScopedShared<FolderDialog, FakeFolderDialog> m_folders;
    ScopedShared<Desktop, FakeDesktop> m_desktop;
    std::unique_ptr<LocalAIDiscovery> m_discovery;
    std::unique_ptr<LocalAIDownloader> m_downloader;
    std::unique_ptr<IntelligenceSettings> m_pane;
};

} // namespace

TEST_F(IntelligenceSettingsTest, TheServerFieldsAreStoredAndTheModelTableFollowsTheServer)
{
    // Gives this test its own LocalModelServerStatus through ScopedShared, so the server answers
    // the pane sees come from this test.
    ScopedShared<LocalModelServerStatus> status{std::make_shared<LocalModelServerStatus>()};
    TestHttpServer server;
    server.respond("/v1/models", Response::withBody(R"({"data":[{"id":"llava:latest"}]})"));
    // Nothing listens on port 1 on loopback, so the first probe fails and the pane shows the
    // not-available notice with that address.
    localModelServerKeys::endpoint.set(QStringLiteral("http://127.0.0.1:1/v1"));
    showPane(std::nullopt);
    auto *answer = find<DesignText>("serverStatus");
    ASSERT_TRUE(answer);
    ASSERT_TRUE(waitFor([&] {
        return answer->text() == "No local model server answers at http://127.0.0.1:1/v1/models.";
    }));
    EXPECT_TRUE(shown("notAvailable"));
    EXPECT_FALSE(shown("modelPanel"));

    // The user enters a running server and one of its models.
    auto *address = find<QLineEdit>("serverAddress");
    auto *model = find<QLineEdit>("serverModel");
    const QString endpoint = server.url("/v1").toString();
    address->setText("  " + endpoint + " ");
    // setText alone does not emit editingFinished, so the test emits it to commit the field the
    // way leaving it would. The surrounding spaces are expected to be trimmed in both the store
    // and the field.
    emit address->editingFinished();
    model->setText("llava");
    emit model->editingFinished();
    EXPECT_EQ(m_environment.store().string("pelto.localModel.endpoint"), endpoint);
    EXPECT_EQ(address->text(), endpoint);
    EXPECT_EQ(m_environment.store().string("pelto.localModel.name"), "llava");
    // The status waits for the new server's /v1/models answer, which lists the model the user
    // typed.
    ASSERT_TRUE(waitFor([&] { return answer->text() == "Ready: the server offers “llava”."; }));
    EXPECT_FALSE(shown("notAvailable"));
    EXPECT_TRUE(shown("modelPanel"));

    // Removing the model files turns the model's switch off; here it comes back on.
    IntelligencePreferences::setUseInstalledModel(false);
    auto *use = find<QCheckBox>("useServerModel");
    ASSERT_TRUE(use && use->isVisibleTo(m_pane.get()));
    EXPECT_FALSE(use->isChecked());
    use->click();
    EXPECT_TRUE(IntelligencePreferences::useInstalledModel());
    // One click is expected to update both the stored preference and the models block's own state.
    EXPECT_TRUE(m_pane->findChild<IntelligenceModelsBlock *>()->useModel());

    // A blank field goes back to the default.
    address->clear();
    emit address->editingFinished();
    // An empty field removes the key rather than storing an empty string, and the placeholder then
    // shows the default endpoint.
    EXPECT_FALSE(m_environment.store().contains("pelto.localModel.endpoint"));
    EXPECT_EQ(address->placeholderText(), "http://127.0.0.1:11434/v1");
}

TEST_F(IntelligenceSettingsTest, WithoutAModelRuntimeOnlyTheNoticeAndTheFolderButtonsShow)
{
    // false overrides the hardware check, so no runtime is available whatever a model server would
    // answer.
    showPane(false);
    EXPECT_TRUE(shown("notAvailable"));
    EXPECT_FALSE(shown("modelPanel"));
    EXPECT_FALSE(shown("foundCopyBanner"));
    EXPECT_FALSE(shown("searchLine"));

    // Choosing a folder that already holds the model shows it installed at once.
    const QString chosen = m_environment.path("elsewhere");
    // The model is written into the catalog's install directory under the chosen folder, so
    // choosing that folder finds a complete install.
    writeModel(m_catalog, m_catalog.installDirectory(chosen));
    m_folders->answer = chosen;
    click("changeFolder");
    // Exactly one dialog request is expected, opened at the current models folder with a Choose
    // button.
    ASSERT_EQ(m_folders->requests.size(), 1u);
    EXPECT_EQ(m_folders->requests[0].directory, m_environment.modelsFolder());
    EXPECT_EQ(m_folders->requests[0].acceptLabel, "Choose");
    EXPECT_EQ(LocalAIPreferences::modelsFolder(), chosen);
    // The phase becomes downloaded straight after the folder change, with no download, because the
    // files are already in place.
    EXPECT_EQ(phase(), LocalAIPhase::downloaded());

    // A dismissed dialog changes nothing.
    m_folders->answer.reset();
    click("changeFolder");
    EXPECT_EQ(LocalAIPreferences::modelsFolder(), chosen);

    // Showing a missing folder creates it first.
    LocalAIPreferences::setModelsFolder(m_environment.path("fresh/Models"));
    // The folder does not exist before this click. Afterwards it must exist, and the fake desktop
    // records an open of its fully encoded file URL.
    click("revealFolder");
    EXPECT_TRUE(QFileInfo(m_environment.path("fresh/Models")).isDir());
    EXPECT_EQ(m_desktop->calls,
              QStringList{"open " + QUrl::fromLocalFile(m_environment.path("fresh/Models"))
                                        .toString(QUrl::FullyEncoded)});
}

TEST_F(IntelligenceSettingsTest, SwitchesShowTheirDefaultsAndStoreAtOnce)
{
    showPane(false);
    // Each case gives a row's object name, its preference key and its default. The key starts
    // absent, so the row shows the default, and one click stores the opposite value.
    const struct {
        const char *row;
        const char *key;
        bool on;
    } cases[] = {
        {"generateMetadata", "pelto.intelligence.generateMetadata", true},
        {"pauseWhileRecording", "pelto.intelligence.pauseWhileRecording", true},
        {"regenerateTitles", "pelto.intelligence.regenerateTitles", false},
        {"regenerateSummaries", "pelto.intelligence.regenerateSummaries", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        auto *row = find<PeltoSettingsToggleRow>(c.row);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->isOn(), c.on);
        EXPECT_FALSE(m_environment.store().contains(c.key));
        row->toggle()->click();
        EXPECT_EQ(m_environment.store().object(c.key), QVariant(!c.on));
    }
    // Of these two rows, only the first draws its divider.
    EXPECT_TRUE(find<PeltoSettingsToggleRow>("generateMetadata")->showsDivider());
    EXPECT_FALSE(find<PeltoSettingsToggleRow>("pauseWhileRecording")->showsDivider());

    // A value stored elsewhere shows when the pane comes on screen again.
    IntelligencePreferences::setRegenerateTitles(false);
    m_pane->hide();
    m_pane->show();
    EXPECT_FALSE(find<PeltoSettingsToggleRow>("regenerateTitles")->isOn());

    // No browser here can grant its address: none is listed, and nothing is there to manage.
    EXPECT_FALSE(m_pane->findChild<PeltoButton *>("manageBrowsers"));
    EXPECT_TRUE(m_pane->findChildren<DesignText *>("statusTitle").isEmpty());
    EXPECT_TRUE(shown("browserAccessUnavailable"));
}

TEST_F(IntelligenceSettingsTest, DownloadShowsProgressCancelsAndFinishesInstalled)
{
    // The first file's response stops after 2048 of its 4096 bytes. This holds the download
    // partway, so the progress row can be inspected and then cancelled.
    Response stalled = Response::withBody(modelFileContent("model.safetensors", 4096));
    stalled.stallAfter = 2048;
    m_server.respond(urlPath("model.safetensors"), stalled);
    // Starts with the switch off, so the download click is what turns it on.
    IntelligencePreferences::setUseInstalledModel(false);
    showPane(true);
    EXPECT_TRUE(shown("modelPanel"));
    EXPECT_TRUE(shown("downloadButton"));
    EXPECT_FALSE(shown("progressRow"));
    // The panel shows only while the model server offers the model: the download is a copy.
    EXPECT_EQ(find("downloadButton")->toolTip(),
              "Download a copy of the model files (" + m_catalog.displaySize +
                  "). Names and summaries come from the local model server and need no "
                  "download.");

    click("downloadButton");
    EXPECT_TRUE(storedUseModel());
    // Waits until the download has visibly progressed before reading the progress widgets.
    ASSERT_TRUE(waitFor([&] { return phase().fraction() > 0.3; }));
    EXPECT_TRUE(shown("progressRow"));
    EXPECT_TRUE(shown("spinner"));
    EXPECT_FALSE(shown("downloadButton"));
    EXPECT_FALSE(find("changeFolder")->isEnabled());
    EXPECT_TRUE(find("revealFolder")->isEnabled());
    // The percent label truncates fraction × 100, while the bar's value rounds fraction × 1000.
    // For a fraction of 0.4567 the label shows 45% and the bar's value is 457.
    const double fraction = *phase().transferFraction();
    EXPECT_EQ(find<DesignText>("progressPercent")->text(),
              QString::number(int(fraction * 100)) + "%");
    EXPECT_EQ(find<QProgressBar>("progressBar")->value(), int(std::lround(fraction * 1000)));

    // Cancelling takes the phase back to idle with no wait, and it re-enables folder changes.
    click("cancelButton");
    EXPECT_EQ(phase(), LocalAIPhase::idle());
    EXPECT_FALSE(shown("progressRow"));
    EXPECT_TRUE(shown("downloadButton"));
    EXPECT_TRUE(find("changeFolder")->isEnabled());

    // Replaces the stalled response with a complete one, so the second attempt finishes.
    m_server.respond(urlPath("model.safetensors"),
                     Response::withBody(modelFileContent("model.safetensors", 4096)));
    click("downloadButton");
    ASSERT_TRUE(waitFor([&] { return phase().kind() == Kind::downloaded; }));
    EXPECT_TRUE(shown("installedRow"));
    EXPECT_TRUE(shown("useModelCheck"));
    auto *check = find<QCheckBox>("useModelCheck");
    EXPECT_TRUE(check->isChecked());
    // Once the model is installed, unchecking the box clears the stored preference.
    check->click();
    EXPECT_FALSE(storedUseModel());
}

TEST_F(IntelligenceSettingsTest, AFailureShowsItsMessageAndOffersDownloadAgain)
{
    // A 404 for one catalog file is enough to make the whole download fail.
    m_server.respond(urlPath("config.json"), Response::withBody("gone", 404));
    showPane(true);
    click("downloadButton");
    ASSERT_TRUE(waitFor([&] { return phase().kind() == Kind::failed; }));
    EXPECT_TRUE(shown("failedNote"));
    EXPECT_TRUE(shown("downloadButton"));
    // The failed note holds exactly one text, and that text is the phase's own message.
    const auto texts = find("failedNote")->findChildren<DesignText *>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0]->text(), phase().message());
}

TEST_F(IntelligenceSettingsTest, AFoundCopyIsOfferedAndCopiedIn)
{
    // A complete copy of the model outside the models folder, which the discovery built by
    // showPane reports for every scan.
    const QString found = m_environment.path("found/" + m_catalog.folderName);
    writeModel(m_catalog, found);
    IntelligencePreferences::setUseInstalledModel(false);
    showPane(true, found);
    ASSERT_TRUE(shown("foundCopyBanner"));
    auto *banner = find<LocalAIFoundCopyBanner>("foundCopyBanner");
    EXPECT_EQ(banner->source(), found);
    EXPECT_TRUE(banner->copyButton()->isEnabled());

    // Copying, like downloading, turns the use switch on. It ends in the downloaded phase, with
    // the model installed in the models folder and both the banner and the search line hidden.
    banner->copyButton()->click();
    EXPECT_TRUE(storedUseModel());
    ASSERT_TRUE(waitFor([&] { return phase().kind() == Kind::downloaded; }));
    EXPECT_TRUE(m_catalog.isInstalled(m_environment.modelsFolder()));
    EXPECT_FALSE(shown("foundCopyBanner"));
    EXPECT_FALSE(shown("searchLine"));
    EXPECT_TRUE(find<QCheckBox>("useModelCheck")->isChecked());
}

TEST_F(IntelligenceSettingsTest, RemoveAsksFirstAndDeletesOnlyTheInstall)
{
    writeModel(m_catalog, install());
    // An unrelated file in the models folder checks that removal deletes only the install
    // directory.
    writeFile(m_environment.modelsFolder() + "/keep.txt", "mine");
    IntelligencePreferences::setUseInstalledModel(true);
    showPane(true);
    ASSERT_EQ(phase(), LocalAIPhase::downloaded());
    EXPECT_TRUE(find<QCheckBox>("useModelCheck")->isChecked());

    // The answer is queued before the click because the alert appears during it. Cancel must leave
    // the phase, the preference and the files untouched.
    answerNextAlert("Cancel");
    click("removeButton");
    EXPECT_EQ(phase(), LocalAIPhase::downloaded());
    EXPECT_TRUE(storedUseModel());
    EXPECT_TRUE(m_catalog.isInstalled(m_environment.modelsFolder()));

    answerNextAlert("Remove");
    click("removeButton");
    // The switch turns off as soon as Remove is chosen, but the files go afterwards. The test
    // therefore waits for isRemoving to clear before checking the disk.
    EXPECT_FALSE(storedUseModel());
    EXPECT_FALSE(find<QCheckBox>("useModelCheck")->isChecked());
    ASSERT_TRUE(waitFor([&] { return !m_downloader->isRemoving(); }));
    EXPECT_EQ(phase(), LocalAIPhase::idle());
    EXPECT_FALSE(QFileInfo::exists(install()));
    EXPECT_TRUE(QFileInfo::exists(m_environment.modelsFolder() + "/keep.txt"));
    EXPECT_TRUE(shown("downloadButton"));
    EXPECT_FALSE(shown("installedRow"));
}
