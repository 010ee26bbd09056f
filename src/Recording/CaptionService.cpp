/*
 * Produces captions from a video's speech. transcribe opens the movie, reads mono audio at the
 * recognizer's rate, recognizes words, turns each word into a cue and joins close cues. A missing
 * recognizer, a movie without audio, empty audio or a speechUnavailable error all yield an empty
 * list instead of an error. Other failures are wrapped as RecordingError::media.
 */
#include "Recording/CaptionService.h"

#include "Platform/MovieReader.h"

#include <algorithm>
#include <optional>

namespace vintrel {

std::vector<CaptionCue> CaptionService::cues(const std::vector<SpeechSegment> &segments)
{
    std::vector<CaptionCue> result;
    result.reserve(segments.size());
    for (const SpeechSegment &segment : segments) {
        // A word with zero or very short duration still lasts shortestCue, so it stays on screen.
        result.emplace_back(segment.start, segment.start + std::max(segment.duration, shortestCue),
                            segment.word);
    }
    return result;
}

std::vector<CaptionCue> CaptionService::merge(const std::vector<CaptionCue> &cues)
{
    std::vector<CaptionCue> merged;
    std::optional<CaptionCue> open;
    for (const CaptionCue &cue : cues) {
        // The input is expected in start order. If joinGap exceeds 0.1, "hello" 0–0.4 and "world"
        // 0.5–0.9 become one cue "hello world" 0–0.9, which keeps the first cue's id.
        if (open && cue.start - open->end < joinGap) {
            open->end = cue.end;
            open->text += QLatin1Char(' ') + cue.text;
            continue;
        }
        if (open)
            merged.push_back(*open);
        open = cue;
    }
    if (open)
        merged.push_back(*open);
    return merged;
}

Result<std::vector<CaptionCue>, RecordingError>
CaptionService::transcribe(const QString &videoPath, SpeechRecognizer &recognizer)
{
    if (!recognizer.isAvailable())
        return std::vector<CaptionCue>();
    auto reader = MovieReader::open(videoPath);
    if (!reader)
        return RecordingError::media(reader.error());
    if (!reader.value()->hasAudio())
        return std::vector<CaptionCue>();
    const auto audio = reader.value()->audioMono(SpeechRecognizer::sampleRate);
    if (!audio)
        return RecordingError::media(audio.error());
    if (audio->empty())
        return std::vector<CaptionCue>();
    const auto words = recognizer.recognize(audio.value());
    if (!words) {
        if (words.error().kind() == MediaError::Kind::speechUnavailable)
            return std::vector<CaptionCue>();
        return RecordingError::media(words.error());
    }
    return merge(cues(words.value()));
}

} // namespace vintrel
