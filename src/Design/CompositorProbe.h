#pragma once

namespace vintrel {

// Whether a compositing manager runs on the X display (it owns the _NET_WM_CM_S<screen>
// selection). Without one, translucent windows show as black rectangles.
class CompositorProbe {
public:
    CompositorProbe() = delete;
    static bool isRunning();
};

} // namespace vintrel
