/*
 * Table-tests SoftwareUpdateView, whose content() turns an UpdateUIState into what the update
 * window shows. Along with the state it takes a last-result text, the app name and a web host, and
 * returns an icon, title, detail, release notes, progress bar kind and a list of buttons.
 * percentText renders a download fraction as a whole percentage. Every case runs through the same
 * call with fixed texts, and each field is compared on its own, so a failure names the field and,
 * through SCOPED_TRACE, the case.
 */
#include "Update/SoftwareUpdateView.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vintrel;
using View = SoftwareUpdateView;
using Action = View::Action;
using Role = View::Role;
using Bar = View::Bar;

TEST(SoftwareUpdateViewTest, EachStateShowsItsTextsBarAndButtons)
{
    // The host is named in the checking detail and on the failed state's website button. An empty
    // host gives "the update server" instead and drops that button.
    const QString host = "vintrel.example";
    const struct {
        const char *name;
        UpdateUIState state;
        QString host;
        QString icon;
        QString title;
        QString detail;
        // Notes are optional: the "available, empty notes" case shows that an empty string comes
        // back as nullopt rather than as empty notes.
        std::optional<QString> notes;
        Bar bar;
        // Buttons are listed in window order: title, action, an optional role, and a fourth value
        // that only the installing case's Cancel gives, as false.
        QList<View::Button> buttons;
    } cases[] = {
        // Idle shows how the last check ended, not a check that never comes.
        {"idle",
         UpdateUIState::idle(),
         host,
         "arrow.triangle.2.circlepath",
         "Cancelled",
         "",
         std::nullopt,
         Bar::none,
         {{"OK", Action::close, Role::defaultAction}}},
        {"checking",
         UpdateUIState::checking(),
         host,
         "arrow.triangle.2.circlepath",
         "Checking for updates…",
         "Vintrel is contacting vintrel.example to see whether a newer build is ready.",
         std::nullopt,
         Bar::indeterminate,
         {{"Cancel", Action::cancel, Role::cancelAction}}},
        {"checking without a web site",
         UpdateUIState::checking(),
         "",
         "arrow.triangle.2.circlepath",
         "Checking for updates…",
         "Vintrel is contacting the update server to see whether a newer build is ready.",
         std::nullopt,
         Bar::indeterminate,
         {{"Cancel", Action::cancel, Role::cancelAction}}},
        {"up to date",
         UpdateUIState::upToDate("1.5"),
         host,
         "checkmark.circle",
         "Vintrel is up to date",
         "Version 1.5 is currently the newest version available.",
         std::nullopt,
         Bar::none,
         {{"OK", Action::close, Role::defaultAction}}},
        {"available",
         UpdateUIState::available("2.0", "1.5", QUrl(), QString("Faster")),
         host,
         "square.and.arrow.down",
         "Vintrel 2.0 is available",
         "You have 1.5. Vintrel can download the update and replace this app.",
         "Faster",
         Bar::none,
         {{"Later", Action::later}, {"Install Update", Action::install, Role::defaultAction}}},
        {"available, empty notes",
         UpdateUIState::available("2.0", "1.5", QUrl(), QString("")),
         host,
         "square.and.arrow.down",
         "Vintrel 2.0 is available",
         "You have 1.5. Vintrel can download the update and replace this app.",
         std::nullopt,
         Bar::none,
         {{"Later", Action::later}, {"Install Update", Action::install, Role::defaultAction}}},
        {"downloading",
         UpdateUIState::downloading("2.0", 0.125),
         host,
         "arrow.triangle.2.circlepath",
         "Downloading Vintrel 2.0…",
         "13% complete",
         std::nullopt,
         Bar::determinate,
         {{"Cancel", Action::cancel, Role::cancelAction}}},
        {"installing",
         UpdateUIState::installing("2.0"),
         host,
         "arrow.triangle.2.circlepath",
         "Installing Vintrel 2.0…",
         "Vintrel will quit and reopen on the new version.",
         std::nullopt,
         Bar::indeterminate,
         {{"Cancel", Action::cancel, Role::cancelAction, false}}},
        {"failed",
         UpdateUIState::failed("The server answered with status 500."),
         host,
         "exclamationmark.triangle",
         "Could not update Vintrel",
         "The server answered with status 500.",
         std::nullopt,
         Bar::none,
         {{"Cancel", Action::close},
          {"Try Again", Action::tryAgain},
          {"Open vintrel.example", Action::openWebsite, Role::defaultAction}}},
        {"failed without a web site",
         UpdateUIState::failed("m"),
         "",
         "exclamationmark.triangle",
         "Could not update Vintrel",
         "m",
         std::nullopt,
         Bar::none,
         {{"Cancel", Action::close}, {"Try Again", Action::tryAgain}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // "Cancelled" is the last-result text. It matters only to the idle case, which shows it as
        // the title instead of a check that never comes.
        const View::Content content = View::content(c.state, "Cancelled", "Vintrel", c.host);
        EXPECT_EQ(content.icon, c.icon);
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.detail, c.detail);
        EXPECT_EQ(content.notes, c.notes);
        EXPECT_EQ(content.bar, c.bar);
        // isInstalling is expected to be true for the installing state and false for every other
        // case.
        EXPECT_EQ(content.isInstalling, c.state.is(UpdateUIState::Kind::installing));
        // The whole button list is compared, so order, roles and count all have to match.
        EXPECT_TRUE(content.buttons == c.buttons);
    }
}

TEST(SoftwareUpdateViewTest, PercentRoundsHalvesAwayFromZero)
{
    // Fractions are chosen to sit on either side of each rounding edge.
    const struct {
        double fraction;
        const char *text;
    } cases[] = {
        {0, "0% complete"},     {0.004, "0% complete"},  {0.125, "13% complete"},
        {0.5, "50% complete"},  {0.994, "99% complete"}, {0.996, "100% complete"},
        {1.0, "100% complete"},
    };
    // Half rounds up: 0.125 gives 12.5, which becomes 13, and 0.125 is exact in binary, so this is
    // a true half. 0.004 gives 0.4, shown as 0. 0.994 gives 99.4, shown as 99, while 0.996 gives
    // 99.6 and already reads 100.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(View::percentText(c.fraction), c.text);
    }
}
