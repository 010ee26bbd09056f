#pragma once

// The editor's pointer road driven as the canvas's mouse catcher drives it: points given in
// image points are turned into the canvas's view points with a layout of the chosen scale,
// whose image sits away from the canvas's corner so that a missed conversion shows.

#include "EditorFixture.h"

#include "Markup/ImageGeometry.h"

namespace vintrel::testing {

class PointerFixture : public EditorFixture {
protected:
    static constexpr double scales[] = {0.5, 1, 2};

    void SetUp() override
    {
        present(solidImage(400, 300));
        makeView();
        setScale(1);
    }

    void setScale(double scale)
    {
        const Size image = imageSize();
        m_layout = ImageGeometry::Layout{
            .scale = scale,
            .origin = {30, 20},
            .drawnSize = {image.width * scale, image.height * scale},
            .imageSize = image,
        };
    }
    const ImageGeometry::Layout &layout() const { return m_layout; }
    Size imageSize() { return model().capturedImage() ? model().capturedImage()->size() : Size{}; }

    QPointF toView(Point image) const
    {
        const Point v = ImageGeometry::imageToView(image, m_layout);
        return {v.x, v.y};
    }

    void pressAt(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        view().mousePressed(at, m_layout, imageSize(), modifiers);
    }
    void dragAt(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        view().mouseDragged(at, m_layout, modifiers);
    }
    void releaseAt(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        view().mouseReleased(at, m_layout, imageSize(), modifiers);
    }
    void press(Point image, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        pressAt(toView(image), modifiers);
    }
    void dragTo(Point image, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        dragAt(toView(image), modifiers);
    }
    void release(Point image, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        releaseAt(toView(image), modifiers);
    }
    void click(Point image, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(image, modifiers);
        release(image, modifiers);
    }
    // A press, a drag through the midpoint to `to` and a release there.
    void drag(Point from, Point to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(from, modifiers);
        dragTo({(from.x + to.x) / 2, (from.y + to.y) / 2}, modifiers);
        dragTo(to, modifiers);
        release(to, modifiers);
    }

    QSet<QUuid> selection() { return model().selectedAnnotationIDs(); }
    std::size_t undoDepth() { return model().undoSnapshots().size(); }
    const CanvasGestureState &gesture() { return view().gesture(); }

    static void expectNear(Point actual, Point expected, double tolerance = 1e-6)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
    }

    ImageGeometry::Layout m_layout;
};

} // namespace vintrel::testing
