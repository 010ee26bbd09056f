/*
 * Tests the recording preferences kept in a PreferenceStore. The store is backed by a JSON file in
 * a temporary folder and installed as the shared store for the test. Click highlighting defaults
 * to on and system audio to off, a non-boolean stored value is ignored, and each setter writes a
 * value its getter reads back.
 */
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
    EXPECT_TRUE(recordingPreferences::recordClickHighlight());
    EXPECT_FALSE(recordingPreferences::recordSystemAudio());
    // A string under the key is not a boolean, so the default of on stays.
    store->setString(QStringLiteral("recordClickHighlight"), QStringLiteral("no"));
    EXPECT_TRUE(recordingPreferences::recordClickHighlight());
    recordingPreferences::setRecordClickHighlight(false);
    EXPECT_FALSE(recordingPreferences::recordClickHighlight());
    recordingPreferences::setRecordSystemAudio(true);
    EXPECT_TRUE(recordingPreferences::recordSystemAudio());
}
