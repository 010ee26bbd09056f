/*
 * Tests how the setup controller decides whether setup is needed, shows its window and gives it
 * up. Each case first sets the fake display server's screen-capture and input-synthesis answers
 * through `grant`. It then drives the controller through `show`, `showIfNeeded`, `finish` or the
 * window's own buttons. It reads back three things: the window, the coordinator's regular-window
 * owners and the stored preferences. The permissions page polls on the fake scheduler, so
 * `m_scheduler->advance` stands in for time passing. The folder dialog returns whatever
 * `m_folders->answer` holds.
 */
#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoGlassPermissionCard.h"
#include "Design/Controls/PeltoIconWell.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Preferences/PermissionSetupPage.h"
#include "Preferences/SettingsControls.h"
#include "Preferences/SetupView.h"

#include "SetupFixture.h"

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class SetupControllerTest : public SetupFixture {
protected:
    SetupController &setup() { return *m_setup; }
    bool holdsSetup() const
    {
        // A nonzero count means the controller holds the application as a regular window under the
        // setup owner.
        return m_coordinator->regularWindowOwners().count(AppActivationCoordinator::Owner::setup);
    }
    // This reads false, and never dereferences, before any window has been created.
    bool windowShown() { return setup().window() && setup().window()->isVisible(); }
    PermissionSetupPage *permissionsPage()
    {
        // The cast yields null whenever the view shows another page, which is why each caller
        // asserts the result.
        return qobject_cast<PermissionSetupPage *>(setup().view()->pageWidget());
    }
};

TEST_F(SetupControllerTest, IsNeededExactlyWhileACheckFails)
{
    struct Case {
        bool screen, input, needed;
    };
    // Only the case with both checks passing expects no setup; each other combination keeps setup
    // needed.
    for (const Case &c : {Case{true, true, false}, Case{false, true, true}, Case{true, false, true},
                          Case{false, false, true}}) {
        SCOPED_TRACE(::testing::Message() << "screen " << c.screen << " input " << c.input);
        grant(c.screen, c.input);
        EXPECT_EQ(SetupController::needsSetup(), c.needed);
    }
    // With both checks passing, `showIfNeeded` must neither create a window nor take a hold.
    grant(true, true);
    setup().showIfNeeded();
    EXPECT_EQ(setup().window(), nullptr);
    EXPECT_FALSE(holdsSetup());
}

TEST_F(SetupControllerTest, ShowsOneWindowWithOneHoldAndLaterKeepsItAwayForTheRun)
{
    // Screen capture is granted but input synthesis is not, so setup is needed.
    grant(true, false);
    setup().showIfNeeded();
    ASSERT_TRUE(windowShown());
    SetupWindow *first = setup().window();
    EXPECT_EQ(first->size(), QSize(540, 640));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Set Up Vintrel"));
    // A second `show` reuses the same window, and the coordinator still lists a single owner.
    setup().show();
    EXPECT_EQ(setup().window(), first);
    EXPECT_EQ(m_coordinator->regularWindowOwners().size(), 1u);

    auto *later = first->findChild<QAbstractButton *>(QStringLiteral("later"));
    ASSERT_TRUE(later);
    // Later hides the window, gives the hold back and records that setup was seen.
    later->click();
    EXPECT_FALSE(windowShown());
    EXPECT_FALSE(holdsSetup());
    EXPECT_TRUE(LocalAIPreferences::setupSeen());
    // The permission is still missing, and activations come and go: it stays away.
    activate();
    // Because setup was marked seen, a reactivation followed by `showIfNeeded` opens nothing, even
    // though a check still fails.
    setup().showIfNeeded();
    EXPECT_FALSE(windowShown());
}

TEST_F(SetupControllerTest, TheCloseButtonGivesTheHoldBackWithoutMarkingTheSetupSeen)
{
    grant(false, false);
    setup().finish(); // before any window: only the flag
    EXPECT_FALSE(holdsSetup());
    // The flag is cleared again so that the close below is shown not to set it.
    LocalAIPreferences::setSetupSeen(false);
    setup().show();
    setup().window()->close();
    EXPECT_FALSE(holdsSetup());
    EXPECT_FALSE(LocalAIPreferences::setupSeen());
    // After a close in this run, `showIfNeeded` still reopens nothing, even though the flag stayed
    // clear.
    setup().showIfNeeded();
    EXPECT_FALSE(windowShown());
}

TEST_F(SetupControllerTest, PermissionsPageFollowsTheChecksWhileShownAndStopsWhenClosed)
{
    grant(false, true);
    setup().show();
    PermissionSetupPage *page = permissionsPage();
    ASSERT_TRUE(page);
    auto *next = page->findChild<QAbstractButton *>(QStringLiteral("next"));
    auto *reopen = page->findChild<QAbstractButton *>(QStringLiteral("quitAndReopen"));
    // While screen capture is missing, Next is disabled and the quit-and-reopen button shows.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(reopen->isVisible());

    grant(true, false);
    // One poll interval on the fake scheduler makes the page read both checks again.
    m_scheduler->advance(PermissionSetupPage::pollSeconds);
    // The reopen button follows the screen check alone: it hides here while input synthesis still
    // fails.
    EXPECT_FALSE(reopen->isVisible());
    EXPECT_FALSE(next->isEnabled());
    grant(true, true);
    m_scheduler->advance(PermissionSetupPage::pollSeconds);
    EXPECT_TRUE(next->isEnabled());

    setup().window()->close();
    // Closing the window must stop the page's polling.
    EXPECT_FALSE(page->isPolling());
}

TEST_F(SetupControllerTest, PermissionCardsSayWhatTheXServerOffersOrWhyNotAndOfferNoGrant)
{
    grant(true, false);
    setup().show();
    PermissionSetupPage *page = permissionsPage();
    ASSERT_TRUE(page);
    auto *screen = page->findChild<PeltoGlassPermissionCard *>(QStringLiteral("screenCard"));
    auto *xtest = page->findChild<PeltoGlassPermissionCard *>(QStringLiteral("accessibilityCard"));
    ASSERT_TRUE(screen && xtest);
    EXPECT_EQ(screen->detail(), PermissionSetupPage::screenText(true));
    EXPECT_EQ(xtest->detail(), QStringLiteral("This X server has no XTEST extension, which Vintrel "
                                              "needs to scroll for you. Enable XTEST, then reopen "
                                              "Vintrel."));
    // Nothing on this page can grant what the X server lacks: no button pretends to.
    for (const QAbstractButton *button : page->findChildren<QAbstractButton *>())
        EXPECT_NE(button->text(), QStringLiteral("Allow permissions"));
    // The XTEST card gets no allow button at all, not merely a hidden one.
    EXPECT_EQ(xtest->allowButton(), nullptr);

    grant(false, true);
    // After the next poll, both cards' texts swap to match the new answers.
    m_scheduler->advance(PermissionSetupPage::pollSeconds);
    EXPECT_EQ(screen->detail(), QStringLiteral("This X session does not let Vintrel read the "
                                               "screen. Start Vintrel as a trusted client in an "
                                               "X11 session."));
    EXPECT_EQ(xtest->detail(), PermissionSetupPage::xtestText(true));
    EXPECT_TRUE(page->findChild<QAbstractButton *>(QStringLiteral("quitAndReopen"))->isVisible());
}

TEST_F(SetupControllerTest, EverySymbolTheSetupAsksForIsDrawn)
{
    grant(false, false);
    setup().show();
    SetupView *view = setup().view();
    QStringList asked;
    // All four pages are visited, so every icon well of the setup is checked.
    for (const SetupPage page : {SetupPage::permissions, SetupPage::localAI, SetupPage::almostReady,
                                 SetupPage::shortcuts}) {
        view->go(page);
        // The well is a plain widget without a meta-object of its own.
        for (const QWidget *widget : view->pageWidget()->findChildren<QWidget *>()) {
            const auto *well = dynamic_cast<const PeltoIconWell *>(widget);
            if (!well)
                continue;
            SCOPED_TRACE(well->systemImage().toStdString());
            asked << well->systemImage();
            // A symbol must have a table entry and must draw a non-empty glyph at 24×24.
            EXPECT_TRUE(peltoSymbols::entry(well->systemImage()));
            EXPECT_FALSE(peltoSymbols::glyph(well->systemImage(), QRectF(0, 0, 24, 24)).isEmpty());
        }
    }
    // The permission cards' and the switches' symbols were all looked at.
    for (const char *name : {"gearshape", "lock.fill", "power.circle"})
        EXPECT_TRUE(asked.contains(QLatin1String(name))) << name;
}

TEST_F(SetupControllerTest, ChosenSaveFolderIsStoredAtOnceAndCancelChangesNothing)
{
    grant(false, false);
    setup().show();
    PermissionSetupPage *page = permissionsPage();
    const QString before = CapturePreferences::screenshotsFolder();
    page->pickFolder(); // the dialog is dismissed
    EXPECT_EQ(CapturePreferences::screenshotsFolder(), before);
    // Setting an answer makes the next folder dialog return that path.
    m_folders->answer = path("Shots");
    page->pickFolder();
    // The choice is written to the capture preferences at once, with no further confirmation.
    EXPECT_EQ(CapturePreferences::screenshotsFolder(), path("Shots"));
    EXPECT_EQ(page->folder(), path("Shots"));
}

// A save folder too long for its row keeps its start and the folder it names, cut in the
// middle as Settings shows it; one that fits shows whole. Read as the label draws it.
TEST_F(SetupControllerTest, ALongSaveFolderIsCutInItsMiddleSoThatItsLastFolderShows)
{
    // The six nested folders make the path longer than the row, so it must be cut.
    const QString deep = path(QStringLiteral(
        "Archive of every year/Reviews of the second quarter/Team of the north office/"
        "Drafts kept for later/Pictures/Screenshots of the week"));
    CapturePreferences::setScreenshotsFolder(deep);
    grant(false, false);
    setup().show();
    PermissionSetupPage *page = permissionsPage();
    ASSERT_NE(page, nullptr);
    const struct {
        const char *name;
        QString chosen; // empty: the folder stored before the window opened
        bool fits;
    } cases[] = {
        {"stored before the setup opened", QString(), false},
        {"a short folder chosen", path(QStringLiteral("Shots")), true},
        {"a long folder chosen", deep, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty `chosen` skips the picker, so the first case reads the folder stored before the
        // window opened.
        if (!c.chosen.isEmpty()) {
            m_folders->answer = c.chosen;
            page->pickFolder();
        }
        const auto *label = page->findChild<PathLabel *>(QStringLiteral("saveFolder"));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->isVisible());
        const QString shown = label->shownText();
        const QString folder = CapturePreferences::screenshotsFolder();
        // Whatever is shown, cut or whole, must fit within the label's width in its own font.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->width());
        if (c.fits) {
            EXPECT_EQ(shown, folder);
            continue;
        }
        // The cut is marked by a single ellipsis character; a position above zero means some of
        // the path's start is kept before it.
        const qsizetype cut = shown.indexOf(QChar(0x2026));
        ASSERT_GT(cut, 0) << shown.toStdString();
        // Both sides of the cut are the path's own start and end, the end holding the whole
        // name of the last folder.
        EXPECT_TRUE(folder.startsWith(shown.left(cut))) << shown.toStdString();
        // `cut + 1` steps over the one-character ellipsis to reach the kept end.
        EXPECT_TRUE(folder.endsWith(shown.mid(cut + 1))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("/Screenshots of the week")))
            << shown.toStdString();
    }
}

TEST_F(SetupControllerTest, PagesChangeInOrderAndBackwardsCountsAsBackward)
{
    grant(true, true);
    setup().show();
    SetupView *view = setup().view();
    // Going from permissions to local AI counts as forward; going back to permissions does not.
    view->go(SetupPage::localAI);
    EXPECT_TRUE(view->movingForward());
    view->go(SetupPage::permissions);
    EXPECT_FALSE(view->movingForward());
    // A `go` to the page already shown reports not moving forward, and it stays on that page.
    view->go(SetupPage::permissions);
    EXPECT_FALSE(view->movingForward());
    EXPECT_EQ(view->pageWidget()->objectName(), QStringLiteral("permissionsPage"));
}

TEST_F(SetupControllerTest, ARelaunchThatCannotStartLeavesTheProgramRunningAndSaysSo)
{
    grant(false, true);
    setup().show();
    ASSERT_NE(permissionsPage(), nullptr);
    bool quit = false;
    // The shell path does not exist, so the relaunch cannot start and the quit callback must not
    // run.
    permissionsPage()->quitAndReopen({path("no-such-shell"), [&] { quit = true; }});
    EXPECT_FALSE(quit);
    EXPECT_EQ(m_model->status(), QStringLiteral("Could not reopen Vintrel."));
}

} // namespace
