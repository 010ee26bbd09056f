#include "Recording/RecordingPreferences.h"

#include "Foundation/PreferenceStore.h"
#include "support/ScopedShared.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

TEST(RecordingPreferences, ClickHighlightIsOnUnlessABooleanSaysOtherwise)
{
    QTemporaryDir folder;
    const vintrel::testing::ScopedShared<PreferenceStore> store(
        std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("p.json"))));
    EXPECT_TRUE(RecordingPreferences::recordClickHighlight());
    EXPECT_FALSE(RecordingPreferences::recordSystemAudio());
    store->setString(QStringLiteral("recordClickHighlight"), QStringLiteral("no"));
    EXPECT_TRUE(RecordingPreferences::recordClickHighlight());
    RecordingPreferences::setRecordClickHighlight(false);
    EXPECT_FALSE(RecordingPreferences::recordClickHighlight());
    RecordingPreferences::setRecordSystemAudio(true);
    EXPECT_TRUE(RecordingPreferences::recordSystemAudio());
}
