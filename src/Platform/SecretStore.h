#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace vintrel {

// What the secret store said about one operation: done, no item matched, or a failure with
// the store's own code and words.
struct SecretStatus {
    enum class Kind { success, notFound, failed };
    Kind kind = Kind::success;
    int code = 0;   // the store's code of a failure
    QString detail; // the store's description of a failure; may be empty

    bool ok() const { return kind == Kind::success; }
    static SecretStatus success() { return {}; }
    static SecretStatus notFound() { return {Kind::notFound, 0, {}}; }
};

// The desktop's store of secrets (the Secret Service), items named by a service and an
// account. Calls are synchronous and may be made from any thread; none of them ever writes a
// secret anywhere but into the store.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The data of the one matching item; notFound when none matches.
    virtual SecretStatus find(const QString &service, const QString &account, QByteArray *data) = 0;
    // Replaces the data of the matching item; notFound when none matches.
    virtual SecretStatus update(const QString &service, const QString &account,
                                const QByteArray &data) = 0;
    // Adds an item.
    virtual SecretStatus add(const QString &service, const QString &account,
                             const QByteArray &data) = 0;
    // Deletes the matching items; notFound when there were none.
    virtual SecretStatus remove(const QString &service, const QString &account) = 0;

    // The Secret Service over the session bus.
    static SecretStore &shared();
    // Null restores the Secret Service.
    static void setSharedForTesting(std::shared_ptr<SecretStore> store);
};

} // namespace vintrel
