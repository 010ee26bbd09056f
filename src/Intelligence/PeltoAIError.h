#pragma once

#include <QString>

namespace vintrel {

// A failed call of the AI annotation client. The kinds keep the numbers by which the service's
// callers know them; the text is the service's own when it gave one.
struct PeltoAIError {
    enum class Kind {
        unreachable = 10,       // the service could not be reached, or the connection failed
        prepareFailed = 11,     // the service could not make the model ready
        generationFailed = 12,  // no usable title and summary came back
        translationFailed = 13, // no usable translation came back
    };
    Kind kind;
    QString text;

    int code() const { return int(kind); }
    QString message() const { return text; }
    friend bool operator==(const PeltoAIError &a, const PeltoAIError &b)
    {
        return a.kind == b.kind;
    }

    // The client's own texts, used when the service gives none.
    static PeltoAIError unreachableError();
    static QString defaultText(Kind kind);
};

} // namespace vintrel
