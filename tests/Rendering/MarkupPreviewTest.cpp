/*
 * Checks MarkupPreview, which draws annotations and overlays on a capture and is handed the
 * picture currently shown so it can work from it. Every step of each scripted sequence (adding
 * kinds one by one, numbering counters, concealing under a magnifier, spotlights, moves, removals,
 * overlays) must equal a from-scratch FrameRenderer::drawAnnotations. The second test checks that
 * unchanged markup returns the very object shown, and that a picture the caller altered, or one
 * from another capture of the same size, is never drawn over.
 */
#include "Rendering/MarkupPreview.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// A capture with detail everywhere, so that a blur, a magnifier or a dimming shows wherever
// it lands.
Image detailedCapture()
{
    // Each channel varies with x, y or x ^ y, so nearby regions differ and a misplaced blur,
    // magnifier or dimming changes some pixel.
    QImage bitmap(400, 300, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256));
    return Image::fromQImage(bitmap);
}

Annotation note(AnnotationKind kind, Point start, Point end)
{
    // Text notes get a label, and freehand and highlight notes get three points whose middle one
    // is pushed off the straight line by (10, -15), so the stroke bends.
    Annotation made{.kind = kind, .start = start, .end = end, .color = QColor(220, 30, 40)};
    if (kind == AnnotationKind::text)
        made.text = QStringLiteral("Label");
    if (kind == AnnotationKind::freehand || kind == AnnotationKind::highlight)
        made.points = {start, (start + end) * 0.5 + Point(10, -15), end};
    return made;
}

Image overlayImage()
{
    QImage bitmap(60, 40, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(20, 160, 60));
    return Image::fromQImage(bitmap);
}

} // namespace

// Whatever changed between two renders, the picture equals a render from scratch.
TEST(MarkupPreview, EachRenderEqualsAFullRenderOfTheSameMarkup)
{
    using K = AnnotationKind;
    const Annotation arrow = note(K::arrow, {20, 20}, {180, 140});
    const Annotation counter = note(K::counter, {60, 220}, {60, 220});
    const Annotation secondCounter = note(K::counter, {120, 220}, {120, 220});
    const Annotation loupe = note(K::magnifier, {200, 150}, {260, 210});
    const Annotation conceal = note(K::conceal, {190, 140}, {280, 230});
    const Annotation spotlight = note(K::spotlight, {40, 40}, {140, 120});
    Annotation movedArrow = arrow;
    movedArrow.end = {200, 100};
    const std::vector<Annotation> everyDrawnKind = {
        arrow,
        note(K::highlight, {30, 260}, {200, 270}),
        counter,
        note(K::text, {220, 40}, {330, 80}),
        note(K::rectangle, {240, 100}, {380, 180}),
        note(K::oval, {20, 150}, {120, 200}),
        note(K::ruler, {150, 280}, {390, 280}),
        note(K::freehand, {300, 200}, {390, 290}),
        note(K::line, {10, 290}, {150, 230}),
    };
    const ImageOverlay overlay{.image = overlayImage(), .origin = {150, 120}};

    // A Step is the markup for one render. A Case is a named run of steps, each checked against a
    // full render.
    struct Step {
        std::vector<Annotation> notes;
        std::vector<ImageOverlay> overlays{};
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    std::vector<Step> oneByOne;
    for (std::size_t n = 1; n <= everyDrawnKind.size(); ++n)
        oneByOne.push_back({{everyDrawnKind.begin(), everyDrawnKind.begin() + std::ptrdiff_t(n)}});
    const Case cases[] = {
        {"every drawn kind added one at a time", oneByOne},
        {"counters numbered after the earlier ones",
         {{{counter}}, {{counter, arrow}}, {{counter, arrow, secondCounter}}}},
        {"a concealed area added over a magnifier's source",
         {{{arrow, loupe}}, {{arrow, loupe, conceal}}}},
        {"a note added over a magnifier's source", {{{loupe}}, {{loupe, arrow, movedArrow}}}},
        {"a note added after a spotlight", {{{spotlight}}, {{spotlight, arrow}}}},
        {"a spotlight added", {{{arrow}}, {{arrow, spotlight}}}},
        {"a note moved, then removed", {{{arrow, counter}}, {{movedArrow, counter}}, {{counter}}}},
        {"a note added under an overlay",
         {{{arrow}, {overlay}}, {{arrow, conceal}, {overlay}}, {{arrow, conceal}}}},
        {"all markup removed", {{{arrow}}, {{}}}},
    };
    const Image capture = detailedCapture();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MarkupPreview preview;
        std::optional<Image> shown;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step &step = c.steps[i];
            // The previous picture is fed back as `shown`; the first step passes an empty
            // optional, so it draws from the capture alone.
            shown = preview.render(capture, step.notes, step.overlays, {}, shown);
            const Image expected =
                FrameRenderer::drawAnnotations(capture, step.notes, step.overlays);
            EXPECT_EQ(shown->bitmap(), expected.bitmap());
            EXPECT_EQ(shown->size(), expected.size());
        }
    }
}

TEST(MarkupPreview, UnchangedMarkupGivesThePictureBackAndOnlyAShownPictureIsDrawnOver)
{
    const Image capture = detailedCapture();
    const std::vector<Annotation> first = {note(AnnotationKind::arrow, {20, 20}, {180, 140})};
    MarkupPreview preview;
    const Image drawn = preview.render(capture, first, {}, {}, std::nullopt);
    // Identical markup with the picture just drawn returns that same object, not an equal copy.
    EXPECT_TRUE(preview.render(capture, first, {}, {}, drawn).isSameObject(drawn));

    // The caller shows something else now (a preview it set itself): the next picture is drawn
    // from the capture, not over the last one.
    QImage scribbled = drawn.bitmap().copy();
    // Painting on a copy gives a picture of the same size that the preview did not produce, so it
    // must not be reused as a base.
    QPainter(&scribbled).fillRect(0, 0, 50, 50, Qt::black);
    const Image shown = Image::fromQImage(scribbled);
    std::vector<Annotation> second = first;
    second.push_back(note(AnnotationKind::oval, {200, 100}, {300, 200}));
    const Image next = preview.render(capture, second, {}, {}, shown);
    EXPECT_EQ(next.bitmap(), FrameRenderer::drawAnnotations(capture, second).bitmap());

    // Another capture of the same size is never drawn over either.
    const Image other = Image::fromQImage(detailedCapture().bitmap().mirrored());
    EXPECT_EQ(preview.render(other, second, {}, {}, next).bitmap(),
              FrameRenderer::drawAnnotations(other, second).bitmap());
}
