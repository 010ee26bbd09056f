#pragma once

#include "Foundation/Result.h"

#include <QString>

#include <optional>

namespace vintrel {

// A failed write or delete of the keychain store.
struct KeychainStoreError {
    enum class Kind {
        unexpectedStatus, // the keyring refused: `operation` is "update", "save" or "delete"
        invalidValue,     // the text cannot be encoded exactly as UTF-8
    };
    Kind kind;
    QString operation;
    int status = 0;
    QString detail; // the keyring's words for the status; may be empty

    // "Keyring update failed: <detail>." or "The API key could not be encoded for secure
    // storage."
    QString message() const;
    friend bool operator==(const KeychainStoreError &a, const KeychainStoreError &b)
    {
        return a.kind == b.kind;
    }
};

// Small secret texts, one per account name, kept in the desktop keyring (SecretStore) under
// the program's own service name, never in a file. Synchronous; any thread.
class KeychainStore {
public:
    KeychainStore() = delete;

    static QString service() { return QStringLiteral("app.pelto.capture"); }

    // The stored text; nothing when there is none, when the keyring cannot be read, or when
    // the stored bytes are not UTF-8.
    static std::optional<QString> string(const QString &account);
    // Stores `value`; nothing or "" deletes the account's item. An existing item is updated,
    // else one is added.
    static Result<Done, KeychainStoreError> set(const std::optional<QString> &value,
                                                const QString &account);
    // Deletes the account's item; no item counts as done.
    static Result<Done, KeychainStoreError> delete_(const QString &account);
};

} // namespace vintrel
