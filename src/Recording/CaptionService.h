#pragma once

#include "Foundation/Result.h"
#include "Platform/SpeechRecognizer.h"
#include "Recording/CaptionCue.h"
#include "Recording/RecordingError.h"

#include <vector>

namespace vintrel {

// Turns the speech in a recording into caption cues, entirely on this computer.
class CaptionService {
public:
    CaptionService() = delete;

    // Cues gathered from pauses of less than this are joined into one.
    static constexpr double joinGap = 0.6;
    // A word shows at least this long.
    static constexpr double shortestCue = 0.4;

    // The merged cues of the movie's first audio track. Blocks while it decodes and recognises,
    // so callers run it off the GUI thread. Without a speech model or without an audio track the
    // list is empty and no error; a file that cannot be read, or a failing recogniser, is an
    // error.
    static Result<std::vector<CaptionCue>, RecordingError>
    transcribe(const QString &videoPath, SpeechRecognizer &recognizer = SpeechRecognizer::shared());

    // One cue per word: from its start for its duration, but at least `shortestCue`.
    static std::vector<CaptionCue> cues(const std::vector<SpeechSegment> &segments);
    // Joins cues whose gap (next start minus open end) is less than `joinGap`, overlaps
    // included; the joined cue keeps the first one's id and start.
    static std::vector<CaptionCue> merge(const std::vector<CaptionCue> &cues);
};

} // namespace vintrel
