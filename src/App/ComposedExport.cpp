/*
 * Composes one export image at most once across threads. m_begun is set under the mutex and picks
 * the single thread that composes. Every caller of image() then waits on the condition variable
 * until the result is stored.
 */
#include "App/ComposedExport.h"

#include <utility>

namespace vintrel {

ComposedExport::ComposedExport(ExportService::Composition inputs) : m_inputs(std::move(inputs)) {}

void ComposedExport::compose()
{
    Result<Image, ExportError> result = ExportService::composed(*m_inputs);
    {
        const std::lock_guard lock(m_mutex);
        m_result = std::move(result);
        m_inputs.reset();
    }
    m_composed.notify_all();
}

void ComposedExport::composeIfUnstarted()
{
    std::unique_lock lock(m_mutex);
    if (std::exchange(m_begun, true))
        return;
    lock.unlock();
    compose();
}

Result<Image, ExportError> ComposedExport::image()
{
    std::unique_lock lock(m_mutex);
    if (!std::exchange(m_begun, true)) {
        // The lock is released while composing, so other threads can see m_begun and wait instead
        // of composing too.
        lock.unlock();
        compose();
        lock.lock();
    }
    m_composed.wait(lock, [this] { return m_result.has_value(); });
    return *m_result;
}

} // namespace vintrel
