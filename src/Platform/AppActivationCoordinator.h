#pragma once

#include <QObject>

#include <memory>
#include <set>

namespace vintrel {

// Decides the application's activation policy from the windows that need a regular
// application: regular while any of them holds it, accessory (a tray program without a place
// in the window cycle) otherwise. On X11 switching the policy has no visible effect, so the
// policy is kept and announced, and the holds are counted exactly as on a platform where it
// does. The coordinator never raises or activates a window; each window controller does that
// after taking its hold. GUI thread only.
class AppActivationCoordinator : public QObject {
    Q_OBJECT
public:
    enum class Owner { editor, recordingReview, settings, setup, softwareUpdate, translation };
    enum class Policy { accessory, regular, prohibited };

    using QObject::QObject;

    // Drops every hold and applies the policy, which is then accessory. Called once at start.
    void startAsAccessory();
    // Takes the hold of `owner` (a set membership: taking it again changes nothing) and
    // applies the policy, which is then regular.
    void retainRegularWindow(Owner owner);
    // Gives the hold of `owner` back, when it is held, and applies the policy.
    void releaseRegularWindow(Owner owner);
    const std::set<Owner> &regularWindowOwners() const { return m_owners; }
    bool isRegular() const { return !m_owners.empty(); }
    // The policy last applied: accessory until the first hold.
    Policy policy() const { return m_policy; }
    // How often the policy was applied; every operation above applies it, changed or not.
    int policyApplications() const { return m_applications; }

    static AppActivationCoordinator &shared();
    static void setSharedForTesting(std::shared_ptr<AppActivationCoordinator> coordinator);

signals:
    void ownersChanged();
    void policyApplied(AppActivationCoordinator::Policy policy);

private:
    void applyPolicy();

    std::set<Owner> m_owners;
    Policy m_policy = Policy::accessory;
    int m_applications = 0;
};

} // namespace vintrel
