#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace vintrel {

class ConfettiScreenOverlay;

// A short confetti burst over every screen. Each play() replaces the panels of the burst
// before it; a burst's own fade (from 1.8 s) and removal (at 2.5 s) act only on the panels that
// same burst made. Without a compositor it shows nothing, as translucent windows would show
// as black screens.
class ConfettiBurst : public QObject {
public:
    static constexpr int fadeStartMs = 1800;
    static constexpr int fadeMs = 550;
    static constexpr int removeMs = 2500;

    using CompositorCheck = std::function<bool()>;
    explicit ConfettiBurst(CompositorCheck compositorRunning);
    ~ConfettiBurst() override;

    static ConfettiBurst &shared();
    static void setSharedForTesting(std::shared_ptr<ConfettiBurst> burst);
    // Plays a burst through the shared object.
    static void play();

    void burst();
    // The scheduled steps of burst number `generation`; a later burst makes them do nothing.
    void fadeOut(quint64 generation);
    void takeDown(quint64 generation);

    quint64 generation() const { return m_generation; }
    const std::vector<std::unique_ptr<ConfettiScreenOverlay>> &overlays() const
    {
        return m_overlays;
    }

private:
    CompositorCheck m_compositorRunning;
    quint64 m_generation = 0;
    std::vector<std::unique_ptr<ConfettiScreenOverlay>> m_overlays;
};

} // namespace vintrel
