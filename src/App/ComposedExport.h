#pragma once

#include "Foundation/Image.h"
#include "Foundation/Result.h"
#include "Rendering/ExportError.h"
#include "Rendering/ExportService.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace vintrel {

// One export image, composed once by whichever thread comes to it first: a pool worker
// started at the request, so that composing overlaps the encodes queued before it, or the
// export queue's own task when its turn comes sooner. Nobody waits for work that has not
// begun: a caller finding it unstarted composes it itself, and waits only for a composition
// another thread is already running. Safe from any thread.
class ComposedExport {
public:
    explicit ComposedExport(ExportService::Composition inputs);
    ComposedExport(const ComposedExport &) = delete;
    ComposedExport &operator=(const ComposedExport &) = delete;

    // Composes unless another thread has begun; returns at once when one has.
    void composeIfUnstarted();
    // The composed image or the error that stopped it.
    Result<Image, ExportError> image();

private:
    void compose();

    std::mutex m_mutex;
    std::condition_variable m_composed;
    bool m_begun = false;
    // Let go once composed, so the capture and its markup are not kept for the queue's sake.
    std::optional<ExportService::Composition> m_inputs;
    std::optional<Result<Image, ExportError>> m_result;
};

} // namespace vintrel
