/*
 * Keeps the set of windows that hold the application regular and derives the policy from it after
 * every call. It announces changes to the owners and each application of the policy.
 */
#include "Platform/AppActivationCoordinator.h"

#include "Foundation/SharedInstance.h"

namespace vintrel {

namespace {

SharedInstance<AppActivationCoordinator> &appActivationCoordinatorSlot()
{
    static SharedInstance<AppActivationCoordinator> instance(
        [] { return std::make_shared<AppActivationCoordinator>(); });
    return instance;
}

} // namespace

void AppActivationCoordinator::startAsAccessory()
{
    // ownersChanged fires only when there were holds to drop; the policy is applied either way.
    const bool had = !m_owners.empty();
    m_owners.clear();
    if (had)
        emit ownersChanged();
    applyPolicy();
}

void AppActivationCoordinator::retainRegularWindow(Owner owner)
{
    // insert reports whether the owner is new, so taking a hold again emits no ownersChanged but
    // still applies the policy.
    if (m_owners.insert(owner).second)
        emit ownersChanged();
    applyPolicy();
}

void AppActivationCoordinator::releaseRegularWindow(Owner owner)
{
    if (m_owners.erase(owner) > 0)
        emit ownersChanged();
    applyPolicy();
}

void AppActivationCoordinator::applyPolicy()
{
    m_policy = m_owners.empty() ? Policy::accessory : Policy::regular;
    ++m_applications;
    emit policyApplied(m_policy);
}

AppActivationCoordinator &AppActivationCoordinator::shared()
{
    return appActivationCoordinatorSlot().get();
}

void AppActivationCoordinator::setSharedForTesting(
    std::shared_ptr<AppActivationCoordinator> coordinator)
{
    appActivationCoordinatorSlot().replace(std::move(coordinator));
}

} // namespace vintrel
