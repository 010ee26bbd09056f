/*
 * Applies the login-item change, shows any failure and its reason on the model's status line, and
 * returns the state read back afterwards.
 */
#include "Preferences/LoginItemSwitch.h"

#include "App/AppModel.h"
#include "Platform/LaunchAtLogin.h"

namespace vintrel::loginItemSwitch {

bool apply(bool enabled, AppModel &model)
{
    if (const auto done = LaunchAtLogin::apply(enabled); !done)
        model.setStatus(QStringLiteral("Login item failed \u2014 ") + done.error().message());
    return LaunchAtLogin::isEnabled();
}

} // namespace vintrel::loginItemSwitch
