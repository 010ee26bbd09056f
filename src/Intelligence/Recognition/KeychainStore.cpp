/*
 * Keeps secret texts in the desktop keyring through SecretStore, under service() and one account
 * name each, and turns keyring statuses into KeychainStoreError values. string decodes the stored
 * bytes as strict UTF-8. set encodes the value, tries an update first and adds an item only when
 * the update reports notFound; a missing or empty value goes to delete_ instead. delete_ treats
 * every status other than failed as done. message builds one translatable sentence per known
 * operation.
 */
#include "Intelligence/Recognition/KeychainStore.h"

#include "Platform/SecretStore.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vintrel {

namespace {

KeychainStoreError unexpected(const QString &operation, const SecretStatus &status)
{
    // Keeps the keyring's code and its own wording, so message() can show either one.
    return {KeychainStoreError::Kind::unexpectedStatus, operation, status.code, status.detail};
}

} // namespace

QString KeychainStoreError::message() const
{
    // An invalidValue error carries no operation or status, so it gets a fixed sentence.
    if (kind == Kind::invalidValue)
        return QCoreApplication::translate("KeychainStoreError",
                                           "The API key could not be encoded for secure storage.");
    // With no detail the code stands in: status 5 reads "error code 5".
    const QString words =
        detail.isEmpty()
            ? QCoreApplication::translate("KeychainStoreError", "error code %1").arg(status)
            : detail;
    // One whole sentence per operation, so that a translation never has to fit a word in.
    static constexpr struct {
        const char *operation;
        const char *sourceText;
    } sentences[] = {
        {"update", QT_TRANSLATE_NOOP("KeychainStoreError", "Keyring update failed: %1.")},
        {"save", QT_TRANSLATE_NOOP("KeychainStoreError", "Keyring save failed: %1.")},
        {"delete", QT_TRANSLATE_NOOP("KeychainStoreError", "Keyring delete failed: %1.")},
    };
    for (const auto &sentence : sentences) {
        if (operation == QLatin1String(sentence.operation))
            return QCoreApplication::translate("KeychainStoreError", sentence.sourceText)
                .arg(words);
    }
    // An operation outside the table, such as "read", gives "Keyring read failed: error code 5."
    return QCoreApplication::translate("KeychainStoreError", "Keyring %1 failed: %2.")
        .arg(operation, words);
}

std::optional<QString> KeychainStore::string(const QString &account)
{
    QByteArray data;
    if (!SecretStore::shared().find(service(), account, &data).ok())
        return std::nullopt;
    // Stateless decoding treats the bytes as one whole text, and a leading byte-order mark is kept
    // as a character rather than dropped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(data);
    // Bytes that are not valid UTF-8 count as no text, the same as a missing item.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

Result<Done, KeychainStoreError> KeychainStore::set(const std::optional<QString> &value,
                                                    const QString &account)
{
    // Both nullopt and "" delete, so an empty secret is never stored.
    if (!value || value->isEmpty())
        return delete_(account);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const QByteArray data = encoder.encode(*value);
    // Text that cannot be written exactly, such as an unpaired surrogate, is refused before the
    // keyring is touched.
    if (encoder.hasError())
        return KeychainStoreError{KeychainStoreError::Kind::invalidValue, {}, 0, {}};

    SecretStore &store = SecretStore::shared();
    const SecretStatus updated = store.update(service(), account, data);
    if (updated.ok())
        return Done{};
    // Only notFound leads on to add; any other refused update is reported as "update" without an
    // add being tried.
    if (updated.kind != SecretStatus::Kind::notFound)
        return unexpected(QStringLiteral("update"), updated);
    const SecretStatus added = store.add(service(), account, data);
    if (!added.ok())
        return unexpected(QStringLiteral("save"), added);
    return Done{};
}

Result<Done, KeychainStoreError> KeychainStore::delete_(const QString &account)
{
    const SecretStatus removed = SecretStore::shared().remove(service(), account);
    // Only a failed status is an error, so deleting an item that does not exist succeeds.
    if (removed.kind == SecretStatus::Kind::failed)
        return unexpected(QStringLiteral("delete"), removed);
    return Done{};
}

} // namespace vintrel
