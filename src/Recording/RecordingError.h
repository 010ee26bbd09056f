#pragma once

#include "Capture/CaptureError.h"
#include "Platform/MediaError.h"

#include <QString>

namespace vintrel {

// Why a recording, a zoomed export or a transcription failed, with the text to show.
class RecordingError {
public:
    enum class Kind {
        noDisplay,    // no screen to record
        denied,       // the screen cannot be read
        exportFailed, // the file did not come out whole (nothing recorded, or no error given)
        media,        // the writer, reader, sound server or recogniser said what went wrong
        file,         // a file of ours could not be made
    };

    static RecordingError noDisplay() { return RecordingError(Kind::noDisplay, {}); }
    static RecordingError denied(const QString &reason = {}) { return {Kind::denied, reason}; }
    static RecordingError exportFailed() { return RecordingError(Kind::exportFailed, {}); }
    static RecordingError media(const MediaError &error) { return {Kind::media, error.message()}; }
    static RecordingError file(const QString &message) { return {Kind::file, message}; }

    Kind kind() const { return m_kind; }
    QString message() const;

    // Compared by kind, as errors are.
    friend bool operator==(const RecordingError &a, const RecordingError &b)
    {
        return a.m_kind == b.m_kind;
    }

private:
    RecordingError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind m_kind;
    QString m_detail;
};

} // namespace vintrel
