/*
 * Follows the pick's target window with one keyboard grab: moveTo resets the count and tries at
 * once, attempt retries through the shared scheduler until a grab takes or maxAttempts run out,
 * and release cancels any retry before letting go.
 */
#include "Platform/KeyboardGrab.h"

#include "Platform/DisplayServer.h"

#include <QCoreApplication>

namespace vintrel {

KeyboardGrab::KeyboardGrab() : m_context(std::make_unique<QObject>()) {}

KeyboardGrab::~KeyboardGrab()
{
    release();
}

void KeyboardGrab::moveTo(QWindow *window)
{
    if (!window)
        return;
    // Already holding this very window: no new grab and no reset of the count.
    if (window == m_holder && window == m_target)
        return;
    m_target = window;
    m_attempts = 0;
    m_retry.cancel();
    attempt();
}

void KeyboardGrab::attempt()
{
    if (!m_target)
        return;
    ++m_attempts;
    if (DisplayServer::shared().grabKeyboard(m_target)) {
        m_holder = m_target;
        return;
    }
    if (m_attempts >= maxAttempts)
        return; // pointer only from here on
    m_retry = Scheduler::shared().after(retryInterval, m_context.get(), [this] { attempt(); });
}

void KeyboardGrab::release()
{
    m_retry.cancel();
    m_target = nullptr;
    if (m_holder && QCoreApplication::instance())
        DisplayServer::shared().releaseKeyboard(m_holder);
    m_holder = nullptr;
}

} // namespace vintrel
