#include "CaptureFixture.h"

#include "AIContract/PeltoAIRecords.h"

#include <QFile>

#include <algorithm>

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
    // The arrow grew the canvas: the entry stands for the grown picture.
    const Image stored = *model().capturedImage();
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
    EXPECT_FALSE(m_views->opened.back().image.isSameObject(*model().capturedImage()));
    EXPECT_TRUE(m_views->opened.back().base->isSameObject(*model().capturedImage()));
    EXPECT_EQ(model().capturedImage()->bitmap(), stored.bitmap());
}

// A tray program holds one capture in memory: the entries behind the current one keep a
// thumbnail, and a restore reads the pixels back from the history folder as they were, for a
// picture with a pixel scale and see-through pixels as well.
TEST_F(HistoryRestoreTest, OlderEntriesHoldNoBitmapAndComeBackWithTheirExactPixels)
{
    settle();
    QImage pixels(60, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const int alpha = (x * 37 + y * 101) % 256;
            pixels.setPixel(x, y,
                            qRgba(alpha * x / 60, alpha * y / 40, alpha * (x ^ y) / 64, alpha));
        }
    }
    Image older = Image::fromQImage(pixels, 2);
    const std::weak_ptr<const void> olderBitmap = older.weakIdentity();
    present(older);
    const QUuid olderID = *model().currentShotID();
    older = {};
    const Image newer = solidImage(300, 100, Qt::darkCyan);
    present(newer);
    settle();

    ASSERT_EQ(model().history().size(), 2u);
    EXPECT_TRUE(model().history()[0].image.isSameObject(newer));
    EXPECT_TRUE(model().history()[1].image.isNull());
    EXPECT_FALSE(model().history()[1].thumbnail.isNull());
    EXPECT_TRUE(olderBitmap.expired()) << "something still holds the older capture's bitmap";

    model().restore(model().history()[1]);
    EXPECT_EQ(model().currentShotID(), olderID);
    ASSERT_TRUE(model().capturedImage());
    EXPECT_EQ(model().capturedImage()->size(), Size(30, 20));
    EXPECT_EQ(model().capturedImage()->bitmap(), pixels);
    // Now the restored entry is the one that holds its image, and the newer one lets go.
    EXPECT_TRUE(model().history()[1].image.isSameObject(*model().capturedImage()));
    EXPECT_TRUE(model().history()[0].image.isNull());
    EXPECT_FALSE(model().history()[0].thumbnail.isNull());
    EXPECT_EQ(model().historyImage(model().history()[0])->bitmap(), newer.bitmap());
    // Its image object is the one the store has, so no edit writes the picture again.
    add({box(AnnotationKind::rectangle, {8, 6}, {20, 14})});
    advance(0.5);
    settle();
    EXPECT_EQ(std::count(store().saves.begin(), store().saves.end(), olderID), 1);
}

TEST_F(HistoryRestoreTest, AnEntryWhoseFileIsGoneSaysSoAndTheCaptureAtHandStays)
{
    settle();
    model().present(solidImage(200, 100));
    const CaptureShot gone = model().history().front();
    const Image current = solidImage(300, 100);
    model().present(current);
    settle();
    ASSERT_TRUE(QFile::remove(store().imagePath(gone.id)));

    model().restore(model().history()[1]);
    EXPECT_EQ(model().status(),
              QStringLiteral("This capture could not be read back from the history"));
    EXPECT_TRUE(model().capturedImage()->isSameObject(current));
    EXPECT_NE(model().currentShotID(), gone.id);
    EXPECT_TRUE(model().history()[0].image.isSameObject(current));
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
    ASSERT_EQ(model().history()[1].id, older);

    // Named by the entry's own identifier, which the update replaces with the entry.
    model().applyAIMetadata(model().history()[1].id, response("Receipt", "Lunch"));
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
