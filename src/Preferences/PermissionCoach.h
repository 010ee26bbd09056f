#pragma once

#include "Preferences/Permissions.h"

#include <QObject>

#include <memory>
#include <optional>

namespace vintrel {

// Guides the user to a permission the program lacks. The guide card itself comes with the
// setup subsystem; until then start() remembers the permission and explains it in the status
// line. GUI thread.
class PermissionCoach : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static PermissionCoach &shared();
    static void setSharedForTesting(std::shared_ptr<PermissionCoach> coach);

    // Stops any coaching and starts it for `kind`.
    void start(PermissionKind kind);
    // The permission being coached, if any.
    std::optional<PermissionKind> coaching() const { return m_kind; }

private:
    std::optional<PermissionKind> m_kind;
};

} // namespace vintrel
