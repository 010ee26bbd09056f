#include "Recording/RecordingPreferences.h"

#include "Foundation/PreferenceStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

TEST(RecordingPreferences, ClickHighlightIsOnUnlessABooleanSaysOtherwise)
{
    QTemporaryDir folder;
    auto store = std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("p.json")));
    PreferenceStore::setSharedForTesting(store);
    EXPECT_TRUE(RecordingPreferences::recordClickHighlight());
    EXPECT_FALSE(RecordingPreferences::recordSystemAudio());
    store->setString(QStringLiteral("recordClickHighlight"), QStringLiteral("no"));
    EXPECT_TRUE(RecordingPreferences::recordClickHighlight());
    RecordingPreferences::setRecordClickHighlight(false);
    EXPECT_FALSE(RecordingPreferences::recordClickHighlight());
    RecordingPreferences::setRecordSystemAudio(true);
    EXPECT_TRUE(RecordingPreferences::recordSystemAudio());
    PreferenceStore::setSharedForTesting(nullptr);
}
