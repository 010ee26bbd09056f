#pragma once

#include "Foundation/Json.h"

#include <QByteArray>
#include <QString>

namespace vintrel {

// The four records that travel between the program and the AI annotation service. Each is
// coded as one JSON object with a key per field. Decoding requires every key with a text
// value (a null or any other type fails the whole record), ignores unknown keys and accepts
// any key order. Safe to use from any thread.

// Program to service: name and describe one capture.
struct PeltoAIGenerateRequest {
    QString captureID;     // the capture's UUID, upper-case text form
    QByteArray jpegData;   // the reduced capture; standard padded Base64 in JSON
    QString ocrText;       // may be empty
    QString sourceContext; // "app: <class>" or empty

    QByteArray toJson() const;
    // Base64 that is not strict standard Base64 fails the record.
    static json::JsonResult<PeltoAIGenerateRequest> fromJson(const QByteArray &bytes);
    friend bool operator==(const PeltoAIGenerateRequest &,
                           const PeltoAIGenerateRequest &) = default;
};

// Service to program: the title and summary of one capture.
struct PeltoAIGenerateResponse {
    QString captureID;
    QString title;
    QString summary;

    // Both title and summary are blank once white space and line breaks are trimmed.
    bool isEmpty() const;

    QByteArray toJson() const;
    static json::JsonResult<PeltoAIGenerateResponse> fromJson(const QByteArray &bytes);
    friend bool operator==(const PeltoAIGenerateResponse &,
                           const PeltoAIGenerateResponse &) = default;
};

// Program to service: translate one text.
struct PeltoAITranslateRequest {
    QString requestID;
    QString text;           // trimmed, at most PeltoAITranslateParser::characterLimit characters
    QString sourceLanguage; // English name, or empty
    QString targetLanguage; // language code
    QString targetLanguageName;

    QByteArray toJson() const;
    static json::JsonResult<PeltoAITranslateRequest> fromJson(const QByteArray &bytes);
    friend bool operator==(const PeltoAITranslateRequest &,
                           const PeltoAITranslateRequest &) = default;
};

// Service to program: one translation.
struct PeltoAITranslateResponse {
    QString requestID;
    QString translated;

    // `translated` is blank once white space and line breaks are trimmed.
    bool isEmpty() const;

    QByteArray toJson() const;
    static json::JsonResult<PeltoAITranslateResponse> fromJson(const QByteArray &bytes);
    friend bool operator==(const PeltoAITranslateResponse &,
                           const PeltoAITranslateResponse &) = default;
};

} // namespace vintrel
