#pragma once

#include "Foundation/Geometry.h"

#include <QImage>

#include <cstdint>
#include <memory>

namespace vintrel {

// A small picture shown above every window, letting clicks pass through to what lies below.
class ScreenMark {
public:
    virtual ~ScreenMark() = default;
    // Fades the mark out over `seconds` where the screen can show translucency; without a
    // compositor it stays fully drawn until hidden.
    virtual void fadeOut(double seconds) = 0;
    // Takes the mark off the screen at once.
    virtual void hide() = 0;
    // The native window, 0 when it has none (yet).
    virtual uint32_t windowId() const = 0;
};

// Shows marks on screen, such as the rings of click highlights. GUI thread only.
class ScreenMarks {
public:
    virtual ~ScreenMarks() = default;

    // Shows `picture` (premultiplied ARGB; its device pixel ratio gives its size in points)
    // centred on a position in X root pixels. Transparent pixels are not part of the mark:
    // without a compositor the window is shaped to the others.
    virtual std::unique_ptr<ScreenMark> show(const QImage &picture, Point nativeCentre) = 0;

    static ScreenMarks &shared();
    // Null restores the marks of the window system.
    static void setSharedForTesting(std::shared_ptr<ScreenMarks> marks);
};

} // namespace vintrel
