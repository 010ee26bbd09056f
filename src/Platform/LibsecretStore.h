#pragma once

#include "Platform/SecretStore.h"

namespace vintrel {

// The Secret Service through libsecret: items carry the attributes `service` and `account`
// and go to the default collection. Without a Secret Service on the bus every call fails
// with the service's words.
class LibsecretStore final : public SecretStore {
public:
    SecretStatus find(const QString &service, const QString &account, QByteArray *data) override;
    SecretStatus update(const QString &service, const QString &account,
                        const QByteArray &data) override;
    SecretStatus add(const QString &service, const QString &account,
                     const QByteArray &data) override;
    SecretStatus remove(const QString &service, const QString &account) override;
};

} // namespace vintrel
