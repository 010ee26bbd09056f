#pragma once

#include <QObject>

#include <memory>
#include <set>

namespace vintrel {

// The holds that windows take while they are open. The specified platform switches between a
// background and a regular application by them; on X11 the switch has no visible effect, so
// only the holds are kept and counted.
class AppActivationCoordinator : public QObject {
    Q_OBJECT
public:
    enum class Owner { editor, recordingReview, settings, setup, softwareUpdate, translation };

    using QObject::QObject;

    // Takes the hold of `owner`; taking it again changes nothing.
    void retainRegularWindow(Owner owner);
    // Gives the hold of `owner` back, when it is held.
    void releaseRegularWindow(Owner owner);
    const std::set<Owner> &regularWindowOwners() const { return m_owners; }
    bool isRegular() const { return !m_owners.empty(); }

    static AppActivationCoordinator &shared();
    static void setSharedForTesting(std::shared_ptr<AppActivationCoordinator> coordinator);

signals:
    void ownersChanged();

private:
    std::set<Owner> m_owners;
};

} // namespace vintrel
