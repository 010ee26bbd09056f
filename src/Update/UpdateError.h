#pragma once

#include <QString>

namespace vintrel {

// Why an update check or download failed. A check shows only a fixed text and logs
// `message()`; a download shows `message()` in the update window.
struct UpdateError {
    enum class Kind {
        noAddress,           // the build names no update host
        refusedAddress,      // not HTTPS (a redirect included)
        badServerResponse,   // a status outside 200 … 299
        cannotParseResponse, // an HTML page, or a body that is not a JSON object
        decodingFailed,      // a JSON object without the expected members
        tooLarge,            // more than the limit for a feed or an update
        timedOut,
        networkFailed,
        fileFailed, // the download could not be saved
    };

    Kind kind;
    QString detail; // the address, status, member, size or system message the text names
    int status = 0; // badServerResponse

    static UpdateError noAddress() { return {Kind::noAddress, {}}; }
    static UpdateError refusedAddress(const QString &address)
    {
        return {Kind::refusedAddress, address};
    }
    static UpdateError badServerResponse(int status)
    {
        return {Kind::badServerResponse, {}, status};
    }
    static UpdateError cannotParseResponse() { return {Kind::cannotParseResponse, {}}; }
    static UpdateError decodingFailed(const QString &why) { return {Kind::decodingFailed, why}; }
    static UpdateError tooLarge(const QString &limit) { return {Kind::tooLarge, limit}; }
    static UpdateError timedOut() { return {Kind::timedOut, {}}; }
    static UpdateError networkFailed(const QString &why) { return {Kind::networkFailed, why}; }
    static UpdateError fileFailed(const QString &why) { return {Kind::fileFailed, why}; }

    QString message() const;
    bool operator==(const UpdateError &other) const { return kind == other.kind; }
};

} // namespace vintrel
