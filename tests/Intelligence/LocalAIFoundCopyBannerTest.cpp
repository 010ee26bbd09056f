/*
 * Checks that LocalAIFoundCopyBanner's copy button fires its callback only while not busy, that
 * its text names the standard catalogue's display size, and that it shows the source with home as
 * "~" and long paths shortened in the middle.
 */
#include "Intelligence/Model/LocalAIFoundCopyBanner.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "ModelTestEnvironment.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

TEST(LocalAIFoundCopyBannerTest, TheButtonActsOnlyWhileNothingRuns)
{
    ModelTestEnvironment environment;
    int copies = 0;
    // The banner starts busy, so the first click must not copy.
    LocalAIFoundCopyBanner banner(environment.home() + "/models/x", true, [&] { ++copies; });
    banner.copyButton()->click();
    EXPECT_EQ(copies, 0);
    EXPECT_FALSE(banner.copyButton()->isEnabled());
    banner.setBusy(false);
    banner.copyButton()->click();
    EXPECT_EQ(copies, 1);

    bool namesSize = false;
    for (const DesignText *text : banner.findChildren<DesignText *>())
        namesSize |= text->text().contains(LocalAICatalog::standard().displaySize + " again.");
    EXPECT_TRUE(namesSize);
}

TEST(LocalAIFoundCopyBannerTest, TheLocationShowsHomeAsTildeAndElidesItsMiddle)
{
    ModelTestEnvironment environment;
    LocalAIFoundCopyBanner banner(environment.home() + "/models/x", false, [] {});
    // The width sets how much of a long path fits before it is elided.
    banner.resize(420, 200);
    EXPECT_EQ(banner.shownLocation(), "~/models/x");

    const QString deep = "/srv/" + QString("very-long-folder-name/").repeated(20) + "last";
    banner.setSource(deep);
    const QString shown = banner.shownLocation();
    EXPECT_TRUE(shown.startsWith("/srv/very-long"));
    EXPECT_TRUE(shown.endsWith("last"));
    // U+2026 is the ellipsis that stands in for the elided middle.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LT(shown.size(), deep.size());
}
