#pragma once

#include "App/HotkeyAction.h"

#include <QString>

#include <optional>

namespace vintrel {

class AppModel;

// The capture, text, translate and recording commands, in one table that the tray panel, the
// tray menu, the hotkeys and the URL routes all read.
enum class AppCommand {
    captureArea,
    captureWindow,
    captureFrontWindow,
    captureScreen,
    repeatLastArea,
    delayedCapture, // with the stored delay
    scrollingCapture,
    copyText,
    translateArea,
    recordDemo, // starts a whole-screen recording, or stops the running one
    recordArea,
    reopenEditor,
};

namespace appCommands {

// The menu and panel title as the model's state makes it: "Translating…" while a translate
// capture is in flight, "Stop Recording" while recording.
QString title(AppCommand command, const AppModel &model);
// The symbol name of the panel row, by state like the title.
QString symbol(AppCommand command, const AppModel &model);
// The global hotkey that starts the command, when it has one.
std::optional<HotkeyAction> hotkey(AppCommand command);
AppCommand forHotkey(HotkeyAction action);
// False only for Translate Area while a translate capture is in flight.
bool isEnabled(AppCommand command, const AppModel &model);
// Runs the command on the model; the command does its own checks.
void run(AppCommand command, AppModel &model);

// The Capture menu's eleven items, in menu order.
inline constexpr AppCommand captureMenu[] = {
    AppCommand::captureArea,      AppCommand::captureWindow,  AppCommand::captureFrontWindow,
    AppCommand::captureScreen,    AppCommand::repeatLastArea, AppCommand::delayedCapture,
    AppCommand::scrollingCapture, AppCommand::copyText,       AppCommand::translateArea,
    AppCommand::recordDemo,       AppCommand::recordArea,
};

} // namespace appCommands

} // namespace vintrel
