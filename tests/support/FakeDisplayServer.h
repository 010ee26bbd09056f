#pragma once

#include "Platform/DisplayServer.h"

#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace vintrel::testing {

// A display server without a display: a root picture, listed screens and windows, and a
// record of what was asked of it.
class FakeDisplayServer final : public DisplayServer {
public:
    ScreenAccess accessAnswer{true, {}};
    std::vector<ScreenInfo> screenList;
    std::vector<WindowInfo> windowList;
    std::map<uint32_t, WindowInfo> unlisted; // windows describeWindow finds beyond the list
    std::map<uint32_t, QImage> windowPixmaps;
    uint32_t active = 0;
    bool compositor = false;
    QImage root;             // the whole root window
    int failGrabNumber = -1; // the grab (counted from 0) that fails

    // What was asked.
    std::vector<Rect> grabbedAreas;
    std::vector<bool> grabsWithCursor;
    std::vector<std::vector<uint32_t>> leftOutLists;
    // Counted atomically: a test may watch them while a worker thread captures.
    std::atomic<int> hideCalls{0};
    std::atomic<int> grabBufferReleases{0};
    std::atomic<int> showCalls{0};
    int hiddenDuringLastGrab = 0;
    std::vector<uint32_t> activated; // windows asked to become active, in order

    // The keyboard: another client may hold it; otherwise the window of ours that grabbed it.
    bool keyboardTaken = false;
    QPointer<QWindow> keyboardHolder;
    int keyboardGrabAttempts = 0;

    // Scrolling capture: the pointer, the wheel and the Escape grab.
    std::optional<PointerPlace> pointer; // what pointerPlace() answers
    bool synthesizesInput = true;        // false: scroll() fails, as without XTEST
    std::vector<int> scrolls;            // the clicks of each scroll() call
    std::vector<Rect> hiddenOverAreas;   // the areas hideOwnWindowsOver was asked for
    bool escapeHeldElsewhere = false;    // grabEscapeKey() fails, as when another client holds it

    // The Escape grabs alive now, and a press of the key as the grab would report it.
    int escapeGrabs() const { return m_escape->live; }
    void pressEscape() const
    {
        if (m_escape->live > 0 && m_escape->onPress)
            m_escape->onPress();
    }

    explicit FakeDisplayServer(QSize rootSize = QSize(1920, 1080))
        : root(rootSize, QImage::Format_ARGB32_Premultiplied)
    {
        root.fill(Qt::darkGray);
    }

    ScreenAccess access() override { return accessAnswer; }
    std::vector<ScreenInfo> screens() override { return screenList; }
    std::vector<WindowInfo> windows() override { return windowList; }
    std::optional<WindowInfo> describeWindow(uint32_t id) override
    {
        for (const WindowInfo &w : windowList) {
            if (w.id == id)
                return w;
        }
        const auto found = unlisted.find(id);
        return found == unlisted.end() ? std::nullopt : std::optional<WindowInfo>(found->second);
    }
    uint32_t activeWindow() override { return active; }
    bool providesWindowPixmaps() override { return compositor; }

    Result<QImage, PlatformError> grabArea(const Rect &nativeRect, bool includeCursor) override
    {
        return grab(nativeRect, includeCursor);
    }
    Result<QImage, PlatformError> grabAreaWithout(const Rect &nativeRect,
                                                  const std::vector<uint32_t> &leftOut,
                                                  bool includeCursor) override
    {
        leftOutLists.push_back(leftOut);
        return grab(nativeRect, includeCursor);
    }
    Result<QImage, PlatformError> grabWindow(const WindowInfo &window, bool) override
    {
        const auto found = windowPixmaps.find(window.id);
        if (found == windowPixmaps.end())
            return PlatformError{PlatformError::Kind::unsupported, QStringLiteral("no pixmap")};
        return found->second;
    }
    void releaseGrabBuffers() override { ++grabBufferReleases; }
    void hideOwnWindows() override { ++hideCalls; }
    void showOwnWindows() override { ++showCalls; }

    void activateWindow(uint32_t id) override
    {
        activated.push_back(id);
        active = id;
    }
    bool grabKeyboard(QWindow *window) override
    {
        ++keyboardGrabAttempts;
        if (keyboardTaken || !window || !window->isVisible())
            return false;
        keyboardHolder = window;
        return true;
    }
    void releaseKeyboard(QWindow *window) override
    {
        if (window == keyboardHolder)
            keyboardHolder = nullptr;
    }

    void hideOwnWindowsOver(const Rect &nativeArea) override
    {
        hiddenOverAreas.push_back(nativeArea);
        ++hideCalls;
    }
    std::optional<PointerPlace> pointerPlace() override { return pointer; }
    bool canSynthesizeInput() override { return synthesizesInput; }
    Result<Done, PlatformError> scroll(int clicks) override
    {
        if (!synthesizesInput)
            return PlatformError{PlatformError::Kind::unsupported,
                                 QStringLiteral("The X server has no XTEST extension.")};
        scrolls.push_back(clicks);
        return Done{};
    }
    Result<std::unique_ptr<EscapeKeyGrab>, PlatformError>
    grabEscapeKey(std::function<void()> onPress) override
    {
        if (escapeHeldElsewhere)
            return PlatformError{PlatformError::Kind::failed,
                                 QStringLiteral("Another program holds the Escape key.")};
        return std::unique_ptr<EscapeKeyGrab>(new Grab(m_escape, std::move(onPress)));
    }

    // Paints a rectangle of root pixels.
    void paint(const Rect &nativeRect, const QColor &colour)
    {
        QPainter(&root).fillRect(nativeRect.toQt(), colour);
    }

private:
    struct EscapeState {
        int live = 0;
        std::function<void()> onPress;
    };
    class Grab final : public EscapeKeyGrab {
    public:
        Grab(std::shared_ptr<EscapeState> state, std::function<void()> onPress)
            : m_state(std::move(state))
        {
            ++m_state->live;
            m_state->onPress = std::move(onPress);
        }
        ~Grab() override
        {
            --m_state->live;
            m_state->onPress = nullptr;
        }

    private:
        std::shared_ptr<EscapeState> m_state;
    };

    std::shared_ptr<EscapeState> m_escape = std::make_shared<EscapeState>();

    Result<QImage, PlatformError> grab(const Rect &nativeRect, bool includeCursor)
    {
        const int number = int(grabbedAreas.size());
        grabbedAreas.push_back(nativeRect);
        grabsWithCursor.push_back(includeCursor);
        hiddenDuringLastGrab = hideCalls - showCalls;
        if (number == failGrabNumber)
            return PlatformError{PlatformError::Kind::failed,
                                 QStringLiteral("The X server refused the request.")};
        const QRect area = nativeRect.integral().toQt().toRect().intersected(root.rect());
        if (area.isEmpty())
            return PlatformError{PlatformError::Kind::invalidArea, QStringLiteral("outside")};
        return root.copy(area);
    }
};

} // namespace vintrel::testing
