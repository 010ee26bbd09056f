#include "Platform/SecretStore.h"

#include "Foundation/SharedInstance.h"
#include "Platform/LibsecretStore.h"

namespace vintrel {

namespace {

SharedInstance<SecretStore> &sharedSlot()
{
    static SharedInstance<SecretStore> slot([] { return std::make_shared<LibsecretStore>(); });
    return slot;
}

} // namespace

SecretStore &SecretStore::shared()
{
    return sharedSlot().get();
}

void SecretStore::setSharedForTesting(std::shared_ptr<SecretStore> store)
{
    sharedSlot().replace(std::move(store));
}

} // namespace vintrel
