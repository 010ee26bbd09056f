#pragma once

#include <QString>

#include <optional>

namespace vintrel {

// How many of a finished recording's frames were lost (grabs that came too late, frames that
// found the writer behind), kept by the recorder for the review window of that recording.
struct FrameLoss {
    int lost = 0;
    int moments = 0; // the frames a steady rate gives: those in the file and those lost

    // More than one frame in fifty: a loss the user should hear of.
    bool worthTelling() const { return lost > 0 && qint64(lost) * 50 > qint64(moments); }

    // Notes the loss of the recording at `path`, for the review window to read. Any thread.
    static void note(const QString &path, FrameLoss loss);
    // The loss noted for `path`, if any. Any thread.
    static std::optional<FrameLoss> of(const QString &path);
};

} // namespace vintrel
