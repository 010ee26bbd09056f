#include "Editor/Tools/MarqueeGesture.h"

#include "App/AppModel.h"
#include "Editor/EditorView.h"

namespace vintrel {

namespace {

// A marquee must be wider and higher than this, in image points.
constexpr double minimumMarqueeSide = 2;

} // namespace

MarqueeGesture::MarqueeGesture(EditorView &view, MarqueeState &state)
    : CanvasGesture(view), m_state(state)
{
}

bool MarqueeGesture::press(const CanvasPointerEvent &event)
{
    m_state.marqueeStart = event.image();
    m_state.marqueeEnd = event.image();
    return true;
}

void MarqueeGesture::drag(const CanvasPointerEvent &event)
{
    if (!m_state.marqueeStart)
        m_state.marqueeStart = event.pressImage();
    m_state.marqueeEnd = event.image();
}

bool MarqueeGesture::release(const CanvasPointerEvent &event)
{
    if (!m_state.marqueeStart)
        return false;
    // From the press corner to where the button went up, whatever the last drag saw.
    const Rect r = ImageGeometry::normalizedRect(*m_state.marqueeStart, event.image());
    const bool bigEnough = r.size.width > minimumMarqueeSide && r.size.height > minimumMarqueeSide;
    m_view.model().setMarqueeRect(bigEnough ? std::optional(r) : std::nullopt);
    return true;
}

void MarqueeGesture::cancel()
{
    m_state.marqueeStart.reset();
    m_state.marqueeEnd.reset();
}

void MarqueeGesture::draft(GestureDraft &shown) const
{
    shown.marqueeStart = m_state.marqueeStart;
    shown.marqueeEnd = m_state.marqueeEnd;
}

} // namespace vintrel
