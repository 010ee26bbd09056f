/*
 * Keeps secrets in a map keyed by service and account. Each operation goes through run, which
 * first logs it as "operation service/account" in calls. run then either returns the configured
 * refusal, when refused names that operation, or does the work on the map. A refused call still
 * appears in calls but leaves items untouched.
 */
#pragma once

#include "Platform/SecretStore.h"

#include <QStringList>

#include <map>
#include <optional>
#include <utility>

namespace vintrel::testing {

// A secret store in memory that records each operation ("update app/account") and can be
// told to refuse one kind of operation with a status.
class FakeSecretStore final : public SecretStore {
public:
    SecretStatus find(const QString &service, const QString &account, QByteArray *data) override
    {
        // data is written only on success; on notFound or a refusal the caller's buffer is left as
        // it was.
        return run("find", service, account, [&] {
            const auto found = items.find({service, account});
            if (found == items.end())
                return SecretStatus::notFound();
            *data = found->second;
            return SecretStatus::success();
        });
    }
    SecretStatus update(const QString &service, const QString &account,
                        const QByteArray &data) override
    {
        // Update never creates an entry: a missing pair answers notFound, unlike add, which
        // inserts or overwrites.
        return run("update", service, account, [&] {
            const auto found = items.find({service, account});
            if (found == items.end())
                return SecretStatus::notFound();
            found->second = data;
            return SecretStatus::success();
        });
    }
    SecretStatus add(const QString &service, const QString &account,
                     const QByteArray &data) override
    {
        return run("add", service, account, [&] {
            items[{service, account}] = data;
            return SecretStatus::success();
        });
    }
    SecretStatus remove(const QString &service, const QString &account) override
    {
        return run("remove", service, account, [&] {
            // For a map key erase returns 0 or 1, so removing an absent pair answers notFound.
            return items.erase({service, account}) ? SecretStatus::success()
                                                   : SecretStatus::notFound();
        });
    }

    std::map<std::pair<QString, QString>, QByteArray> items;
    QStringList calls;
    // The operation ("find", "update", "add", "remove") that fails, and with what.
    QString refused;
    SecretStatus refusal{SecretStatus::Kind::failed, 0, {}};

private:
    template <typename Work>
    SecretStatus run(const char *operation, const QString &service, const QString &account,
                     Work work)
    {
        calls.append(QStringLiteral("%1 %2/%3").arg(QLatin1String(operation), service, account));
        if (refused == QLatin1String(operation))
            return refusal;
        return work();
    }
};

} // namespace vintrel::testing
