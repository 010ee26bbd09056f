/*
 * Checks withSelftestCanvas, which puts a scratch image in place of the user's capture while a
 * body runs and then puts the user's canvas back. prepareUserCanvas builds a state where any lost
 * piece shows: two arrows, a crop with its earlier image kept, a selection, an undo history and
 * text fields. The tests compare the model before and after a returning and a throwing body, check
 * that a pending history save is written before the swap and nothing after it, and that with no
 * capture the model ends empty.
 */
#include "ModelFixture.h"

#include <stdexcept>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class SelftestCanvasTest : public ModelFixture {
protected:
    // A capture with markup, a selection, undo steps and one crop, its title and texts set.
    void prepareUserCanvas()
    {
        present(solidImage(800, 600));
        const auto ids = add({arrow({10, 10}, {200, 200}), arrow({300, 300}, {400, 350})});
        // Kept from before the crop so the final uncrop can be checked to return this very image.
        m_beforeCrop = *model().capturedImage();
        model().setMarqueeRect(Rect{0, 0, 600, 500});
        model().cropToMarquee();
        model().setSelectedAnnotationIDs({ids.front()});
        model().setCaptureTitle(QStringLiteral("Invoice"));
        model().setCaptureSummary(QStringLiteral("A bill"));
        model().setLastOCR(QStringLiteral("total 12"));
        model().setLastQR({QStringLiteral("https://example.com")});
    }

    Image m_beforeCrop;
};

} // namespace

TEST_F(SelftestCanvasTest, TheUsersCanvasComesBackWholeAfterAReturningOrThrowingBody)
{
    prepareUserCanvas();
    const Image userImage = *model().capturedImage();
    const auto userAnnotations = model().annotations();
    const auto selection = model().selectedAnnotationIDs();
    const auto shot = model().currentShotID();
    const std::size_t undoDepth = model().undoSnapshots().size();
    const auto nonce = model().canvasFitNonce();

    // Both paths must restore the user's canvas; the throwing one checks that the restore runs
    // while the exception leaves the call.
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throwing body" : "returning body");
        bool threw = false;
        try {
            model().withSelftestCanvas(solidImage(120, 80), [&] {
                // Inside the body the scratch canvas has no shot, no markup and no undo steps of
                // the user's.
                EXPECT_FALSE(model().currentShotID().has_value());
                EXPECT_TRUE(model().annotations().empty());
                EXPECT_FALSE(model().canUndo());
                model().addAnnotation(arrow({5, 5}, {60, 40}));
                model().setMarqueeRect(Rect{0, 0, 50, 50});
                model().cropToMarquee();
                if (throws)
                    throw std::runtime_error("check failed");
            });
        } catch (const std::runtime_error &error) {
            threw = true;
            EXPECT_STREQ(error.what(), "check failed");
        }
        EXPECT_EQ(threw, throws);
        // The very same image object must come back, not only an equal copy of its pixels.
        EXPECT_TRUE(model().capturedImage()->isSameObject(userImage));
        EXPECT_EQ(model().annotations().size(), userAnnotations.size());
        EXPECT_EQ(model().selectedAnnotationIDs(), selection);
        EXPECT_EQ(model().currentShotID(), shot);
        EXPECT_EQ(model().undoSnapshots().size(), undoDepth);
        EXPECT_TRUE(model().canUncrop());
        // Title, summary and recognised text stay the user's.
        EXPECT_EQ(model().captureTitle(), "Invoice");
        EXPECT_EQ(model().captureSummary(), "A bill");
        EXPECT_EQ(model().lastOCR(), "total 12");
        EXPECT_EQ(model().lastQR(), QStringList{QStringLiteral("https://example.com")});
    }
    // The image came back in another size than the scratch one: the editor refits.
    EXPECT_GT(model().canvasFitNonce(), nonce);
    model().uncrop();
    EXPECT_TRUE(model().capturedImage()->isSameObject(m_beforeCrop));
}

TEST_F(SelftestCanvasTest, APendingSaveIsWrittenAndNothingOfTheScratchReachesTheHistory)
{
    present(solidImage(800, 600));
    settle();
    add({arrow({10, 10}, {200, 200})}); // the 0.4 s save is now pending
    const QUuid shot = *model().currentShotID();
    const std::size_t savesBefore = store().saves.size();
    const std::size_t writesBefore = store().annotationWrites.size();

    model().withSelftestCanvas(solidImage(100, 100), [&] {
        model().addAnnotation(arrow({-40, 5}, {60, 40})); // grows the scratch canvas
        model().persistHistoryAnnotations();
    });
    // Moves well past the 0.4 s save delay so any timer left pending by the user's edit or by the
    // scratch canvas would have fired.
    advance(5);
    settle();

    // The user's pending edit was written once, before the scratch canvas.
    EXPECT_EQ(store().annotationWrites.size(), writesBefore + 1);
    // No new history entry was made for the scratch image.
    EXPECT_EQ(store().saves.size(), savesBefore);
    // The shot holds only the user's one arrow, none of the scratch canvas's.
    EXPECT_EQ(store().annotations(shot).size(), 1u);
}

TEST_F(SelftestCanvasTest, WithoutACaptureTheModelEndsEmpty)
{
    model().withSelftestCanvas(solidImage(100, 100), [&] {
        model().addAnnotation(arrow({5, 5}, {60, 40}));
    });
    EXPECT_FALSE(model().capturedImage().has_value());
    EXPECT_FALSE(model().currentShotID().has_value());
    EXPECT_TRUE(model().annotations().empty());
    EXPECT_FALSE(model().canUndo());
}
