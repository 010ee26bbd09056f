#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vintrel {

class ActiveWindowWatcher;
class DisplayServer;

// Remembers the last application other than this program whose window became active, so the
// front-window capture takes that application's window even when a command runs while this
// program is in front. GUI thread only.
class FrontmostTracker : public QObject {
    Q_OBJECT

public:
    // Null members mean the shared ones.
    explicit FrontmostTracker(ActiveWindowWatcher *watcher = nullptr,
                              DisplayServer *display = nullptr, QObject *parent = nullptr);

    static FrontmostTracker &shared();
    static void setSharedForTesting(std::shared_ptr<FrontmostTracker> tracker);

    // Starts following the active window, once; a second start does nothing.
    void start();
    bool isStarted() const { return m_started; }
    // The application (its X class name) of the remembered window; none before one was seen
    // or when that window names no application.
    const std::optional<QString> &lastOtherApplicationId() const { return m_lastOther; }
    bool hasLastOther() const { return m_seen; }

    // Takes note of `window` becoming active: remembered unless it is none or our own.
    void remember(std::uint32_t window);

private:
    ActiveWindowWatcher *m_watcher;
    DisplayServer *m_display;
    bool m_started = false;
    bool m_seen = false;
    std::optional<QString> m_lastOther;
};

} // namespace vintrel
