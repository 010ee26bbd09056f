#include "CaptureFixture.h"

#include "AIContract/PeltoAIRecords.h"

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class HistoryRestoreTest : public CaptureFixture {
protected:
    PeltoAIGenerateResponse response(QString title, QString summary)
    {
        PeltoAIGenerateResponse made;
        made.title = std::move(title);
        made.summary = std::move(summary);
        return made;
    }
};

} // namespace

TEST_F(HistoryRestoreTest, RestoringTheCurrentCaptureKeepsItsLatestMarkupWithAFreshHistory)
{
    settle();
    model().present(solidImage(200, 100));
    add({arrow({10, 10}, {50, 50}), arrow({20, 20}, {80, 60})});
    ASSERT_TRUE(model().canUndo());
    const CaptureShot shot = model().history().front();

    model().restore(shot);
    EXPECT_EQ(model().annotations().size(), 2u);
    EXPECT_FALSE(model().canUndo());
    EXPECT_FALSE(model().canRedo());
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
    EXPECT_EQ(m_views->kinds().last(), QStringLiteral("editor"));
    // The edit of a moment ago reached the store too.
    EXPECT_EQ(store().annotations(shot.id).size(), 2u);
}

TEST_F(HistoryRestoreTest, RestoringAnotherCaptureBringsBackItsStoredMarkupAndTitle)
{
    settle();
    model().present(solidImage(200, 100));
    add({arrow({10, 10}, {50, 50})});
    advance(0.5);
    model().applyAIMetadata(*model().currentShotID(), response("Invoice", "A bill"));
    model().present(solidImage(300, 100));
    CaptureShot earlier = model().history()[1];
    ASSERT_EQ(earlier.title, QStringLiteral("Invoice"));

    CapturePreferences::setRecentClickAction(AfterCaptureAction::thumbnail);
    model().restore(earlier);
    EXPECT_EQ(model().currentShotID(), earlier.id);
    EXPECT_EQ(model().annotations().size(), 1u);
    EXPECT_EQ(model().captureTitle(), QStringLiteral("Invoice"));
    EXPECT_EQ(model().captureSummary(), QStringLiteral("A bill"));
    EXPECT_EQ(model().status(), QStringLiteral("Invoice"));
    ASSERT_EQ(m_views->kinds().last(), QStringLiteral("popover"));
    // The popover shows the rebuilt preview, with the markup, over the plain capture.
    EXPECT_TRUE(m_views->opened.back().image.isSameObject(*model().previewImage()));
    EXPECT_FALSE(m_views->opened.back().image.isSameObject(earlier.image));
    EXPECT_TRUE(m_views->opened.back().base->isSameObject(earlier.image));
}

TEST_F(HistoryRestoreTest, ABlankResponseChangesNothing)
{
    settle();
    model().present(solidImage(200, 100));
    model().applyAIMetadata(*model().currentShotID(), response(" \n", "\t"));
    EXPECT_TRUE(model().captureTitle().isEmpty());
    EXPECT_TRUE(model().history().front().title.isEmpty());
    EXPECT_TRUE(store().metadataWrites.empty());
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
}

TEST_F(HistoryRestoreTest, AResponseForAnOlderCaptureUpdatesOnlyItsEntry)
{
    settle();
    model().present(solidImage(200, 100));
    const QUuid older = *model().currentShotID();
    model().present(solidImage(300, 100));

    model().applyAIMetadata(older, response("Receipt", "Lunch"));
    EXPECT_TRUE(model().captureTitle().isEmpty());
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
    EXPECT_EQ(model().history()[1].title, QStringLiteral("Receipt"));
    EXPECT_TRUE(model().history()[0].title.isEmpty());
    ASSERT_EQ(store().metadataWrites.size(), 1u);
    EXPECT_EQ(store().metadataWrites[0].id, older);

    // An empty title with a summary, for the current capture: the status stays.
    model().applyAIMetadata(*model().currentShotID(), response(QString(), QStringLiteral("Text")));
    EXPECT_EQ(model().captureSummary(), QStringLiteral("Text"));
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
}
