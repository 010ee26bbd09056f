/*
 * Exercises the settings window through its controller and view. The tests cover how tab ids map
 * to tabs and ranks, which tab a show request opens and when a request stays pending, and when the
 * window's hold on the activation coordinator is released. They also check where the window is
 * placed, which way a tab change slides, and what the Translate and About panes say about where
 * screenshots and text go for the stored engine, cloud address and model server address. The
 * fixture reads the shown page's visible texts, so the tests compare exact sentences.
 */
#include "AIContract/LocalModelServerSettings.h"
#include "Design/Controls/DesignText.h"
#include "Intelligence/Model/LocalAIHardware.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "Preferences/PreferenceTab.h"
#include "Preferences/PreferencesView.h"
#include "Preferences/SettingsTabBar.h"

#include "SettingsFixture.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>

#include <functional>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using Owner = AppActivationCoordinator::Owner;

class PreferencesWindowTest : public SettingsFixture {
protected:
    PreferencesView &view() { return *m_settings->view(); }
    // True while the coordinator lists settings among the owners of regular windows; the count is
    // read as a truth value.
    bool holdsSettings() const
    {
        return m_coordinator->regularWindowOwners().count(Owner::settings);
    }
    // Every text the shown page has on screen: its texts, labels and buttons.
    QStringList shownTexts()
    {
        // Only visible widgets count, so text on hidden parts of the page is ignored. Texts are
        // gathered design texts first, then labels, then buttons, with duplicates kept; callers
        // only test membership.
        QStringList texts;
        for (const DesignText *text : view().page()->findChildren<DesignText *>())
            if (text->isVisible())
                texts << text->text();
        for (const QLabel *label : view().page()->findChildren<QLabel *>())
            if (label->isVisible())
                texts << label->text();
        for (const QAbstractButton *button : view().page()->findChildren<QAbstractButton *>())
            if (button->isVisible())
                texts << button->text();
        return texts;
    }
};

} // namespace

// Tab ids follow the order allCases gives the tabs, and each tab's rank equals its index: general
// is 0, translate 4 and about 6.
TEST(PreferenceTabTest, IdsMatchExactlyAndRanksFollowTheBar)
{
    const auto tabs = allCases<PreferenceTab>();
    const QStringList ids{"general",   "capture",  "intelligence", "shortcuts",
                          "translate", "advanced", "about"};
    ASSERT_EQ(tabs.size(), std::size_t(ids.size()));
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i].toStdString());
        EXPECT_EQ(preferenceTabs::fromId(ids[i]), tabs[std::size_t(i)]);
        EXPECT_EQ(preferenceTabs::id(tabs[std::size_t(i)]), ids[i]);
        EXPECT_EQ(preferenceTabs::rank(tabs[std::size_t(i)]), i);
    }
    // fromId matches exactly: a change of case, a space at either end, the empty string or an
    // unknown word each give no tab.
    for (const char *bogus : {"Translate", "GENERAL", " general", "general ", "", "settings"})
        EXPECT_FALSE(preferenceTabs::fromId(QString::fromLatin1(bogus)).has_value()) << bogus;
    EXPECT_EQ(preferenceTabs::title(PreferenceTab::shortcuts), QStringLiteral("Shortcuts"));
    EXPECT_EQ(preferenceTabs::systemImage(PreferenceTab::translate),
              QStringLiteral("character.book.closed"));
}

// Asking for a tab at the first opening shows it at once with no slide and clears any pending
// request. The window opens at 680 by 680 with a floor of 620 by 520 and takes the settings hold.
TEST_F(PreferencesWindowTest, OpensOnTheAskedTabOrGeneralAtTheContentSize)
{
    m_settings->show(QStringLiteral("advanced"));
    EXPECT_EQ(view().tab(), PreferenceTab::advanced);
    EXPECT_FALSE(view().isSliding());
    EXPECT_FALSE(m_settings->pendingTab().has_value());
    EXPECT_EQ(m_settings->window()->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(m_settings->window()->size(), QSize(680, 680));
    EXPECT_EQ(m_settings->window()->minimumSize(), QSize(620, 520));
    EXPECT_TRUE(holdsSettings());
}

TEST_F(PreferencesWindowTest, FirstOpeningWithoutATabShowsGeneral)
{
    // With nothing asked and nothing shown before, the first page is general's.
    m_settings->show(std::nullopt);
    EXPECT_EQ(view().tab(), PreferenceTab::general);
    EXPECT_EQ(view().page()->objectName(), QStringLiteral("generalSettings"));
}

TEST_F(PreferencesWindowTest, ARequestWhileOnScreenShowsItsTabAndNoTabKeepsTheShownOne)
{
    m_settings->show(std::nullopt);
    QWidget *window = m_settings->window();
    m_settings->show(QStringLiteral("translate"));
    // A second request reuses the same window and switches without a slide.
    EXPECT_EQ(m_settings->window(), window);
    EXPECT_EQ(view().tab(), PreferenceTab::translate);
    EXPECT_EQ(view().page()->objectName(), QStringLiteral("translateSettings"));
    EXPECT_FALSE(view().isSliding());
    EXPECT_FALSE(m_settings->pendingTab().has_value());

    // No tab, or one that names none, keeps the page on screen.
    QWidget *page = view().page();
    for (const std::optional<QString> &kept :
         {std::optional<QString>(), std::optional<QString>("About")}) {
        m_settings->show(kept);
        EXPECT_EQ(view().tab(), PreferenceTab::translate);
        EXPECT_EQ(view().page(), page);
    }

    // Minimised, the window comes back on the asked tab.
    window->showMinimized();
    // Showing again must also restore a minimised window, not only change its tab.
    m_settings->show(QStringLiteral("about"));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(view().tab(), PreferenceTab::about);

    // Closed and opened again without a tab, it keeps the tab it showed.
    window->close();
    m_settings->show(std::nullopt);
    EXPECT_EQ(view().tab(), PreferenceTab::about);
}

TEST_F(PreferencesWindowTest, AnIdThatNamesNoTabStaysPendingAndChangesNothing)
{
    // The window is closed between requests, so each show is a fresh opening. A misspelt or
    // unknown id leaves capture shown and is kept as the pending tab, each one replacing the one
    // before.
    m_settings->show(QStringLiteral("capture"));
    m_settings->window()->close();
    for (const char *bogus : {"Advanced", "nonsense"}) {
        m_settings->show(QString::fromLatin1(bogus));
        EXPECT_EQ(view().tab(), PreferenceTab::capture) << bogus;
        EXPECT_EQ(m_settings->pendingTab(), QString::fromLatin1(bogus));
        m_settings->window()->close();
    }
}

TEST_F(PreferencesWindowTest, TwoRequestsAndOneCloseLeaveNoHold)
{
    // Two shows in a row take the hold only once: a single close releases it and hides the window.
    m_settings->show(std::nullopt);
    m_settings->show(QStringLiteral("about"));
    EXPECT_TRUE(holdsSettings());
    m_settings->window()->close();
    EXPECT_FALSE(holdsSettings());
    EXPECT_FALSE(m_settings->window()->isVisible());
}

TEST_F(PreferencesWindowTest, OnlyTheFirstOpeningCentresTheWindow)
{
    m_settings->show(std::nullopt);
    QWidget *window = m_settings->window();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred horizontally to within 2 pixels of the available area's centre.
    EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 2);
    // After a move by 37 and 21 pixels and a close, reopening keeps the moved position rather than
    // centring again.
    window->move(window->pos() + QPoint(37, 21));
    const QPoint moved = window->pos();
    window->close();
    m_settings->show(std::nullopt);
    EXPECT_EQ(window->pos(), moved);
}

TEST_F(PreferencesWindowTest, TabChangesSlideTowardsTheHigherRank)
{
    m_settings->show(std::nullopt);
    // A fixed size gives the slide a width to move pages across.
    view().resize(680, 680);
    struct Case {
        PreferenceTab to;
        bool forward;
    };
    // Starting on general (rank 0), about at 6 is forward, capture at 1 is back, translate at 4 is
    // forward and general at 0 is back, so each direction is checked twice.
    const Case cases[] = {{PreferenceTab::about, true},
                          {PreferenceTab::capture, false},
                          {PreferenceTab::translate, true},
                          {PreferenceTab::general, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(preferenceTabs::id(c.to).toStdString());
        view().go(c.to);
        EXPECT_EQ(view().tab(), c.to);
        EXPECT_EQ(view().movingForward(), c.forward);
        EXPECT_EQ(view().tabBar()->selection(), c.to);
        ASSERT_TRUE(view().isSliding());
        // Going forward the new page enters from the trailing (right) side.
        view().seekSlide(0.03);
        // Three percent into the slide the incoming page is still off x 0, so its sign shows the
        // side it enters from, while the outgoing page moves the opposite way.
        const int x = view().page()->x();
        EXPECT_EQ(x > 0, c.forward) << x;
        EXPECT_EQ(view().outgoingOffset().x() < 0, c.forward);
        // Finishing the slide lands the new page at x 0 before the next case starts from it.
        view().finishSlide();
        EXPECT_EQ(view().page()->x(), 0);
    }
}

TEST_F(PreferencesWindowTest, TheShownTabAgainChangesNothing)
{
    m_settings->show(QStringLiteral("capture"));
    QWidget *page = view().page();
    const bool forward = view().movingForward();
    // Going to the shown tab keeps the same page, starts no slide and leaves the direction as it
    // was.
    view().go(PreferenceTab::capture);
    EXPECT_EQ(view().page(), page);
    EXPECT_FALSE(view().isSliding());
    EXPECT_EQ(view().movingForward(), forward);
}

TEST_F(PreferencesWindowTest, EveryTabBuildsItsPageAfresh)
{
    m_settings->show(std::nullopt);
    // Intelligence has no entry, so its page's object name goes unchecked; every tab, intelligence
    // included, must still end visible once its slide is finished.
    const std::map<PreferenceTab, QString> names{{PreferenceTab::general, "generalSettings"},
                                                 {PreferenceTab::capture, "captureSettings"},
                                                 {PreferenceTab::shortcuts, "shortcutSettings"},
                                                 {PreferenceTab::translate, "translateSettings"},
                                                 {PreferenceTab::advanced, "advancedSettings"},
                                                 {PreferenceTab::about, "aboutSettings"}};
    for (const PreferenceTab tab : allCases<PreferenceTab>()) {
        view().go(tab);
        view().finishSlide();
        if (names.count(tab)) {
            EXPECT_EQ(view().page()->objectName(), names.at(tab));
        }
        EXPECT_TRUE(view().page()->isVisible());
    }
}

// What the panes say holds on this build: the screenshots stay on this computer, each engine is
// named with where the text goes, the cloud engine is spoken of only where it can be reached,
// and no browser is offered that this system cannot grant.
TEST_F(PreferencesWindowTest, ThePanesSayWhatThisBuildDoes)
{
    // Cases run in order on one store, and nothing set by a case's before is undone, so later
    // cases inherit it. The last About case mentions Translate API because the cloud address
    // stored by the third and fourth cases is still set, and the engine stays the on-device model.
    const struct {
        const char *name;
        PreferenceTab tab;
        std::function<void()> before;
        QStringList shown;
        QStringList absent; // words that no text holds
    } cases[] = {
        {"Translate without a cloud address",
         PreferenceTab::translate,
         [] {},
         {"Translation privacy",
          "OCR stays on this computer. Apertium translates on this computer and keeps the text "
          "here. The installed on-device model sends the recognized text—not the "
          "screenshot—to the local model server set in Settings → Intelligence."},
         {"Cloud translation privacy", "Google Cloud", "Translate API"}},
        {"About without a cloud address",
         PreferenceTab::about,
         [] {},
         {"Screenshots stay on this computer. Text is translated by Apertium on this computer "
          "or by the local model server set in Settings → Intelligence."},
         {"Mac", "ChatGPT", "Claude", "service", "Translate API"}},
        {"Translate with a cloud address and the on-device model chosen",
         PreferenceTab::translate,
         [this] {
             store().setString(QStringLiteral("translateEndpoint"),
                               QStringLiteral("https://translate.example/v1"));
             TranslateSettings::setEngine(TranslateEngineKind::localModel);
         },
         {"Cloud translation privacy",
          "OCR stays on this computer. Translate API sends the recognized text—not the "
          "screenshot—to Google Cloud Translation through Vintrel. Apertium translates on this "
          "computer and keeps the text here. The installed on-device model sends the recognized "
          "text—not the screenshot—to the local model server set in Settings → Intelligence.",
          "Uses the local model server that names your captures. Private while that server runs "
          "on this computer; a few seconds for longer text."},
         {"installed for naming"}},
        {"About with a cloud address",
         PreferenceTab::about,
         [this] {
             store().setString(QStringLiteral("translateEndpoint"),
                               QStringLiteral("https://translate.example/v1"));
         },
         {"Screenshots stay on this computer. Text is translated by Apertium on this computer, "
          "by the local model server set in Settings → Intelligence, or through Translate API, "
          "as you choose in Settings → Translate."},
         {"Mac", "ChatGPT", "Claude"}},
        {"Intelligence",
         PreferenceTab::intelligence,
         [] {},
         {"Browser URL access", "Reading the browser’s address isn’t available on this system."},
         {"Safari", "Google Chrome", "NOT SET UP", "Manage"}},
        {"About with a cloud address and a model server elsewhere",
         PreferenceTab::about,
         [this] {
             // Only the model server address changes here, and it names a host other than this
             // computer.
             store().setString(QStringLiteral("pelto.localModel.endpoint"),
                               QStringLiteral("http://gpu-box.lan:11434/v1"));
         },
         {"Screenshots given a name and summary by AI are sent to the model server at "
          "gpu-box.lan, set in Settings → Intelligence; the others stay on this computer. Text is "
          "translated by Apertium on this computer, by that server, or through Translate API, as "
          "you choose in Settings → Translate."},
         {"Mac", "ChatGPT", "Claude", "Screenshots stay on this computer"}},
    };
    // Opening on general, and never naming the same tab twice in a row, makes each case's go a
    // real change of tab rather than the no-op the shown tab gets.
    m_settings->show(QStringLiteral("general"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The settings change before the switch, so the page shown next is read with them in
        // place.
        c.before();
        view().go(c.tab);
        view().finishSlide();
        const QStringList texts = shownTexts();
        // Each text is given the height of all its lines.
        for (const DesignText *text : view().page()->findChildren<DesignText *>()) {
            // A wrapped text must be at least as tall as its lines need at its width, or its last
            // lines would be cut off.
            if (text->isVisible() && text->hasHeightForWidth()) {
                EXPECT_GE(text->height(), text->heightForWidth(text->width()))
                    << text->text().toStdString();
            }
        }
        for (const QString &text : c.shown)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString() << "\nshown:\n"
                                              << texts.join('\n').toStdString();
        for (const QString &words : c.absent) {
            // Absent words are escaped and matched as whole words. Mac would not match inside
            // Machine, nor service inside services, since no word boundary falls there.
            const QStringList found = texts.filter(QRegularExpression(
                QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(words))));
            EXPECT_TRUE(found.isEmpty())
                << words.toStdString() << " in: " << found.join('\n').toStdString();
        }
    }
}

// The About note follows the model server's address as it is set, while the pane is on screen:
// an address of this computer keeps the screenshots here, any other is named as where they go.
TEST_F(PreferencesWindowTest, AboutSaysWhereScreenshotsGoForTheServerAddressAsSet)
{
    // The expected note when the model server counts as on this computer.
    const QString here = QStringLiteral(
        "Screenshots stay on this computer. Text is translated by Apertium on this computer or by "
        "the local model server set in Settings → Intelligence.");
    // The note naming the server's host, which is filled in from the argument.
    const auto sentTo = [](const char *host) {
        return QStringLiteral("Screenshots given a name and summary by AI are sent to the model "
                              "server at %1, set in Settings → Intelligence; the others stay on "
                              "this computer. Text is translated by Apertium on this computer or "
                              "by that server.")
            .arg(QLatin1String(host));
    };
    const struct {
        const char *endpoint;
        QString note;
    } cases[] = {
        {"http://192.168.1.20:11434/v1", sentTo("192.168.1.20")},
        {"http://127.0.0.1:11434/v1", here},
        {"https://models.example.com/v1", sentTo("models.example.com")},
        {"http://localhost:8080/v1", here},
        {"http://[fd00::5]:11434/v1", sentTo("fd00::5")},
        {"http://LocalHost./v1", here},
        {"http://10.0.0.7/v1", sentTo("10.0.0.7")},
        {"http://[::1]:11434/v1", here},
        {"http://localhost.example.com/v1", sentTo("localhost.example.com")},
        {"http://127.8.9.10/v1", here},
        {"http://0.0.0.0:11434/v1", here},
        {"http://[::]:11434/v1", here},
        {"http://[::ffff:127.0.0.1]:11434/v1", here},
        {"  http://models.example.com/v1  ", sentTo("models.example.com")},
        {"ftp://models.example.com/v1", here}, // no address anything is sent to
        {"", here},                            // the default, on this computer
    };
    // The About pane stays on screen for every case, so each note must follow the address as it is
    // stored, without reopening.
    m_settings->show(QStringLiteral("about"));
    view().finishSlide();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.endpoint);
        localModelServerKeys::endpoint.set(store(), QString::fromLatin1(c.endpoint));
        // Events are drained so any queued reaction to the stored address runs before the texts
        // are read.
        drainEvents();
        const QStringList texts = shownTexts();
        EXPECT_TRUE(texts.contains(c.note)) << texts.join('\n').toStdString();
        // The note widget is found by its object name and must be tall enough for its lines.
        const auto *note = view().page()->findChild<DesignText *>(QStringLiteral("note"));
        ASSERT_NE(note, nullptr);
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    }
}

// The Translate pane's privacy card says where the on-device model sends the text for the model
// server's address as it is set: opened with a server elsewhere, and while the pane is on screen
// as the address changes. The model's runtime answer is fixed, so nothing asks any server.
TEST_F(PreferencesWindowTest, TranslateSaysWhereTheModelSendsTheTextForTheServerAddressAsSet)
{
    // Forced on for this test and set back to nullopt at its end; no ASSERT stops the test
    // between, so the reset is reached.
    LocalAIHardware::setAppleSiliconForTesting(true);
    // The card text is the fixed OCR and Apertium sentences followed by the model's sentence.
    const auto privacy = [](const QString &model) {
        return QStringLiteral("OCR stays on this computer. Apertium translates on this computer "
                              "and keeps the text here. ") +
               model;
    };
    const QString here = privacy(QStringLiteral(
        "The installed on-device model sends the recognized text—not the screenshot—to the "
        "local model server set in Settings → Intelligence."));
    const auto sentTo = [&](const char *host) {
        return privacy(QStringLiteral("The installed on-device model sends the recognized "
                                      "text—not the screenshot—to the model server at %1, set in "
                                      "Settings → Intelligence.")
                           .arg(QLatin1String(host)));
    };
    // Checks that the note is among the shown texts and that the widget holding it is tall enough
    // for its lines; a note that matches no widget gets no height check.
    const auto shows = [&](const QString &note) {
        const QStringList texts = shownTexts();
        EXPECT_TRUE(texts.contains(note)) << texts.join('\n').toStdString();
        // The card grows to the lines of what it says now.
        for (const DesignText *text : view().page()->findChildren<DesignText *>())
            if (text->text() == note) {
                EXPECT_GE(text->height(), text->heightForWidth(text->width()));
            }
    };

    // The engine and a server address elsewhere are stored before the pane opens, so its first
    // build already names 192.0.2.44.
    TranslateSettings::setEngine(TranslateEngineKind::localModel);
    localModelServerKeys::endpoint.set(store(), QStringLiteral("http://192.0.2.44:11434/v1"));
    m_settings->show(QStringLiteral("translate"));
    view().finishSlide();
    {
        SCOPED_TRACE("opened with the server elsewhere");
        shows(sentTo("192.0.2.44"));
    }
    const struct {
        const char *endpoint;
        QString note;
    } edits[] = {
        {"http://127.0.0.1:11434/v1", here},
        {"https://models.example.com/v1", sentTo("models.example.com")},
        {"http://localhost:8080/v1", here},
        {"http://[fd00::5]:11434/v1", sentTo("fd00::5")},
        {"", here}, // the default, on this computer
    };
    // Each edit is made while the pane is on screen and must change the card without reopening it.
    for (const auto &c : edits) {
        SCOPED_TRACE(c.endpoint);
        localModelServerKeys::endpoint.set(store(), QString::fromLatin1(c.endpoint));
        drainEvents();
        shows(c.note);
    }
    LocalAIHardware::setAppleSiliconForTesting(std::nullopt);
}
