#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Scheduler.h"
#include "Platform/GlobalPressMonitor.h"
#include "Platform/ScreenMarks.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace vintrel {

// While a recording runs, answers every left click in another program's window with a short
// red ring at the pointer that fades within 0.45 s. GUI thread only.
class ClickHighlightController : public QObject {
public:
    static constexpr double fadeDuration = 0.45; // seconds
    static constexpr double ringSize = 56;       // points
    static constexpr double ringInset = 6;
    static constexpr double ringLineWidth = 3;

    struct Setup {
        GlobalPressMonitor *monitor = nullptr; // null: the shared monitor
        ScreenMarks *marks = nullptr;          // null: the shared marks
        std::function<bool()> enabled;         // null: the recordClickHighlight preference
        // Pixels per point at a root position; null: the scale of the screen there.
        std::function<double(Point native)> scaleAt;
    };

    ClickHighlightController();
    explicit ClickHighlightController(Setup setup);
    ~ClickHighlightController() override;

    static ClickHighlightController &shared();

    // Stops any earlier highlighting, then watches left presses when the preference is on
    // (read now, once per recording).
    void start();
    // Stops watching and takes every ring off the screen at once. Harmless when idle.
    void stop();

    bool isMonitoring() const { return m_subscription != nullptr; }
    // Rings on screen, oldest first.
    size_t ringCount() const { return m_rings.size(); }

    // The ring: a 44-point circle inset 6 points in a 56-point square, stroked 3 points wide in
    // red at 85 % and filled with red at 18 % over the stroke's inner half.
    static QImage ringPicture(double scale);

private:
    struct Ring {
        std::unique_ptr<ScreenMark> mark;
        ScopedTask removal;
        int id;
    };

    void flash(Point nativeCentre);

    Setup m_setup;
    std::unique_ptr<GlobalPressMonitor::Subscription> m_subscription;
    std::vector<Ring> m_rings;
    int m_nextRing = 0;
};

} // namespace vintrel
