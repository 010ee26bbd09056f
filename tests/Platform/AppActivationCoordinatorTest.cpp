#include "Platform/AppActivationCoordinator.h"

#include <gtest/gtest.h>

using namespace vintrel;
using Owner = AppActivationCoordinator::Owner;
using Policy = AppActivationCoordinator::Policy;

TEST(AppActivationCoordinator, HoldsAreASetAndThePolicyFollowsThem)
{
    AppActivationCoordinator coordinator;
    coordinator.startAsAccessory();
    EXPECT_EQ(coordinator.policy(), Policy::accessory);

    // The editor opens while the settings are open; closing either leaves the other's hold.
    coordinator.retainRegularWindow(Owner::settings);
    coordinator.retainRegularWindow(Owner::editor);
    coordinator.retainRegularWindow(Owner::editor); // a second capture: still one hold
    EXPECT_EQ(coordinator.policy(), Policy::regular);
    coordinator.releaseRegularWindow(Owner::settings);
    EXPECT_EQ(coordinator.policy(), Policy::regular);
    coordinator.releaseRegularWindow(Owner::editor);
    EXPECT_EQ(coordinator.policy(), Policy::accessory);
    EXPECT_TRUE(coordinator.regularWindowOwners().empty());

    // Releasing what is not held changes nothing but still applies the policy.
    const int applied = coordinator.policyApplications();
    coordinator.releaseRegularWindow(Owner::translation);
    coordinator.releaseRegularWindow(Owner::translation);
    EXPECT_EQ(coordinator.policyApplications(), applied + 2);
    EXPECT_EQ(coordinator.policy(), Policy::accessory);

    // Starting again drops every hold.
    coordinator.retainRegularWindow(Owner::setup);
    coordinator.retainRegularWindow(Owner::softwareUpdate);
    coordinator.startAsAccessory();
    EXPECT_TRUE(coordinator.regularWindowOwners().empty());
    EXPECT_EQ(coordinator.policy(), Policy::accessory);
}
