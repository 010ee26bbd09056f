#pragma once

#include <QString>

namespace vintrel {

// Why a movie could not be read or written, or why audio or speech is not available. The
// detail, when set, is what the media library said; message() is fit to show the user.
class MediaError {
public:
    enum class Kind {
        fileFailed,        // the file could not be opened, created or written
        encoderMissing,    // no H.264 or AAC encoder is installed
        encodeFailed,      // the encoder refused a frame or could not be set up
        decodeFailed,      // the file is damaged or not a movie
        noVideo,           // the file has no video track
        tooLarge,          // the video's frames are larger than this program handles
        audioUnavailable,  // no sound server answers
        speechUnavailable, // no speech model is installed
        speechFailed,      // the recogniser failed
    };

    MediaError(Kind kind, QString detail = {}) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }
    QString message() const;

    // Compared by kind, as errors are.
    friend bool operator==(const MediaError &a, const MediaError &b)
    {
        return a.m_kind == b.m_kind;
    }

private:
    Kind m_kind;
    QString m_detail;
};

} // namespace vintrel
