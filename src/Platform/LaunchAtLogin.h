#pragma once

#include "Foundation/Files.h"
#include "Foundation/Result.h"

#include <QString>

namespace vintrel {

// Starting the program when the user logs in, through the XDG autostart file
// `$XDG_CONFIG_HOME/autostart/vintrel.desktop`. GUI thread.
class LaunchAtLogin {
public:
    LaunchAtLogin() = delete;

    // True when the autostart file is there and not switched off (Hidden=true).
    static bool isEnabled();
    // Writes the file (atomically, naming this program's own path) or removes it; nothing when
    // the state is already the asked one. The caller shows a failure (the settings say "Login
    // item failed — " and its reason). `executable` defaults to the file the user starts the
    // program by.
    [[nodiscard]] static Result<Done, FileError> apply(bool enabled,
                                                       const QString &executable = {});
    static QString autostartPath();
};

} // namespace vintrel
