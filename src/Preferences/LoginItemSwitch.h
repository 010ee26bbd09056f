#pragma once

namespace vintrel {

class AppModel;

// The "Launch at login" switch of the settings and of the setup's last page.
namespace loginItemSwitch {
// Turns starting at login on or off; a failure goes to `model`'s status line as
// "Login item failed — " and its reason. Returns what is now true, for the switch to show,
// so that a failed change does not look done. GUI thread.
bool apply(bool enabled, AppModel &model);
} // namespace loginItemSwitch

} // namespace vintrel
