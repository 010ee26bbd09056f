#include "Editor/Tools/DrawGesture.h"

#include "App/AppModel.h"
#include "Editor/EditorView.h"
#include "Markup/InkStyle.h"
#include "Markup/TovariMarkup.h"

#include <QGuiApplication>

#include <algorithm>

namespace vintrel {

namespace {

// Arrows shorter than this, in image points, are dropped at the release.
constexpr double minimumArrowLength = 8;

std::function<Qt::KeyboardModifiers()> &keyboardModifiersSource()
{
    static std::function<Qt::KeyboardModifiers()> source;
    return source;
}

} // namespace

DrawGesture::DrawGesture(EditorView &view, DraftState &state) : CanvasGesture(view), m_state(state)
{
}

void DrawGesture::setKeyboardModifiersSource(std::function<Qt::KeyboardModifiers()> source)
{
    keyboardModifiersSource() = std::move(source);
}

bool DrawGesture::press(const CanvasPointerEvent &)
{
    return false;
}

void DrawGesture::drag(const CanvasPointerEvent &event)
{
    DraftState &g = m_state;
    AppModel &model = m_view.model();
    const EditorTool tool = m_view.tool();
    const ArrowPathStyle pathStyle = m_view.toolStyle().pathStyle;
    const Point p = event.image();
    if (!g.draftStart) {
        g.draftStart = event.pressImage();
        g.draftSeed = InkStyle::newSeed();
        if (!model.selectedAnnotationIDs().isEmpty())
            model.setSelectedAnnotationIDs({});
    }
    const Point start = *g.draftStart;

    if (tool == EditorTool::arrow && event.bends()) {
        // The end holds still while Alt is down, and the arrow bends through the pointer.
        if (!g.frozenDraftEnd)
            g.frozenDraftEnd = g.draftEnd.value_or(p);
        g.draftEnd = g.frozenDraftEnd;
        g.draftControl = InkStyle::controlPassingThrough(p, start, *g.draftEnd);
        return;
    }
    if (tool == EditorTool::arrow)
        g.frozenDraftEnd.reset();
    // The Shift constraint follows the key as it is now, not as the event saw it.
    const Qt::KeyboardModifiers keyboard = keyboardModifiersSource()
                                               ? keyboardModifiersSource()()
                                               : QGuiApplication::queryKeyboardModifiers();
    g.draftEnd = TovariMarkup::constrainedEnd(tool, pathStyle, start, p, keyboard);
    if (tool == EditorTool::arrow) {
        if (pathStyle != ArrowPathStyle::straight) {
            g.draftControl = InkStyle::bowControl(start, *g.draftEnd, pathStyle);
            return;
        }
        g.draftControl.reset();
    }

    if (usesPath(tool)) {
        // Thin the path: points closer than this on screen add nothing a stroke would show.
        const double scale = std::max(event.layout.scale, 0.01);
        const double spacing = std::max(1.5 / scale, 0.75);
        if (g.draftPoints.empty() || g.draftPoints.back().distanceTo(p) * scale >= spacing)
            g.draftPoints.push_back(p);
    }
}

bool DrawGesture::release(const CanvasPointerEvent &event)
{
    if (!m_state.draftStart)
        return false;
    const Point start = *m_state.draftStart;
    const Point end = m_state.draftEnd.value_or(event.image());
    if (m_view.tool() == EditorTool::arrow && start.distanceTo(end) < minimumArrowLength) {
        cancel();
        return true;
    }
    // The commit reads the path, bend and seed of the draft, so it goes first.
    m_view.commit(start, end);
    cancel();
    focusEditorAfterGesture(m_view);
    return true;
}

void DrawGesture::cancel()
{
    m_state.draftStart.reset();
    m_state.draftEnd.reset();
    m_state.draftControl.reset();
    m_state.frozenDraftEnd.reset();
    m_state.draftPoints.clear();
    m_state.draftSeed = 0;
}

void DrawGesture::draft(GestureDraft &shown) const
{
    shown.start = m_state.draftStart;
    shown.end = m_state.draftEnd;
    shown.points = m_state.draftPoints;
    shown.control = m_state.draftControl;
    shown.seed = m_state.draftSeed;
}

void DrawGesture::place(Point imagePoint)
{
    m_view.commit(imagePoint, imagePoint);
    focusEditorAfterGesture(m_view);
}

} // namespace vintrel
