/*
 * Keeps the process's SecretStore in one slot whose factory makes a LibsecretStore; shared() and
 * setSharedForTesting() both reach it through secretStoreSlot().
 */
#include "Platform/SecretStore.h"

#include "Foundation/SharedInstance.h"
#include "Platform/LibsecretStore.h"

namespace vintrel {

namespace {

SharedInstance<SecretStore> &secretStoreSlot()
{
    static SharedInstance<SecretStore> slot([] { return std::make_shared<LibsecretStore>(); });
    return slot;
}

} // namespace

SecretStore &SecretStore::shared()
{
    return secretStoreSlot().get();
}

void SecretStore::setSharedForTesting(std::shared_ptr<SecretStore> store)
{
    secretStoreSlot().replace(std::move(store));
}

} // namespace vintrel
