/*
 * Maps each menu command to its title, icon name and optional hotkey, and runs it against the app
 * model. Title, symbol, isEnabled and run read or act on the model, while hotkey and forHotkey
 * translate between commands and hotkey actions. Two titles and one symbol change with model
 * state: a translation in flight and recording. Each switch covers every command, with a fallback
 * after it for values outside the enumeration.
 */
#include "App/AppCommand.h"

#include "App/AppModel.h"

namespace vintrel::appCommands {

// The translate title becomes a progress label while a capture translation runs; isEnabled
// disables the same command for that time.
QString title(AppCommand command, const AppModel &model)
{
    switch (command) {
    case AppCommand::captureArea:
        return QStringLiteral("Capture Area");
    case AppCommand::captureWindow:
        return QStringLiteral("Capture Window");
    case AppCommand::captureFrontWindow:
        return QStringLiteral("Capture Front Window");
    case AppCommand::captureScreen:
        return QStringLiteral("Capture Screen");
    case AppCommand::repeatLastArea:
        return QStringLiteral("Repeat Last Area");
    case AppCommand::delayedCapture:
        return QStringLiteral("Delayed Capture");
    case AppCommand::scrollingCapture:
        return QStringLiteral("Scrolling Capture");
    case AppCommand::copyText:
        return QStringLiteral("Copy Text from Screen");
    case AppCommand::translateArea:
        return model.isCaptureTranslateInFlight() ? QStringLiteral("Translating\u2026")
                                                  : QStringLiteral("Translate Area");
    case AppCommand::recordDemo:
        return model.isRecording() ? QStringLiteral("Stop Recording")
                                   : QStringLiteral("Record Demo");
    case AppCommand::recordArea:
        return QStringLiteral("Record Area");
    case AppCommand::reopenEditor:
        return QStringLiteral("Reopen Editor");
    }
    return {};
}

// Returns icon names as text. recordDemo swaps between a stop and a record icon with the recording
// state, while recordArea always shows the filled record icon.
QString symbol(AppCommand command, const AppModel &model)
{
    switch (command) {
    case AppCommand::captureArea:
        return QStringLiteral("viewfinder");
    case AppCommand::captureWindow:
        return QStringLiteral("macwindow");
    case AppCommand::captureFrontWindow:
        return QStringLiteral("macwindow.on.rectangle");
    case AppCommand::captureScreen:
        return QStringLiteral("display");
    case AppCommand::repeatLastArea:
        return QStringLiteral("arrow.counterclockwise");
    case AppCommand::delayedCapture:
        return QStringLiteral("timer");
    case AppCommand::scrollingCapture:
        return QStringLiteral("arrow.down.doc");
    case AppCommand::copyText:
        return QStringLiteral("text.viewfinder");
    case AppCommand::translateArea:
        return QStringLiteral("character.book.closed");
    case AppCommand::recordDemo:
        return model.isRecording() ? QStringLiteral("stop.circle")
                                   : QStringLiteral("record.circle");
    case AppCommand::recordArea:
        return QStringLiteral("record.circle.fill");
    case AppCommand::reopenEditor:
        return QStringLiteral("pencil.tip.crop.circle");
    }
    return {};
}

// recordArea and reopenEditor have no hotkey, so forHotkey never returns either of them.
std::optional<HotkeyAction> hotkey(AppCommand command)
{
    switch (command) {
    case AppCommand::captureArea:
        return HotkeyAction::region;
    case AppCommand::captureWindow:
        return HotkeyAction::window;
    case AppCommand::captureFrontWindow:
        return HotkeyAction::frontWindow;
    case AppCommand::captureScreen:
        return HotkeyAction::display;
    case AppCommand::repeatLastArea:
        return HotkeyAction::repeatArea;
    case AppCommand::delayedCapture:
        return HotkeyAction::delayed;
    case AppCommand::scrollingCapture:
        return HotkeyAction::scrolling;
    case AppCommand::copyText:
        return HotkeyAction::ocr;
    case AppCommand::translateArea:
        return HotkeyAction::translate;
    case AppCommand::recordDemo:
        return HotkeyAction::record;
    case AppCommand::recordArea:
    case AppCommand::reopenEditor:
        return std::nullopt;
    }
    return std::nullopt;
}

// Inverse of hotkey for the ten commands that have one: hotkey(forHotkey(a)) gives back a for
// every listed action.
AppCommand forHotkey(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::region:
        return AppCommand::captureArea;
    case HotkeyAction::window:
        return AppCommand::captureWindow;
    case HotkeyAction::display:
        return AppCommand::captureScreen;
    case HotkeyAction::record:
        return AppCommand::recordDemo;
    case HotkeyAction::repeatArea:
        return AppCommand::repeatLastArea;
    case HotkeyAction::delayed:
        return AppCommand::delayedCapture;
    case HotkeyAction::scrolling:
        return AppCommand::scrollingCapture;
    case HotkeyAction::ocr:
        return AppCommand::copyText;
    case HotkeyAction::frontWindow:
        return AppCommand::captureFrontWindow;
    case HotkeyAction::translate:
        return AppCommand::translateArea;
    }
    // A value outside the listed actions falls back to area capture.
    return AppCommand::captureArea;
}

// Only translateArea can be disabled, and only while a capture translation is in flight; every
// other command is always enabled.
bool isEnabled(AppCommand command, const AppModel &model)
{
    return command != AppCommand::translateArea || !model.isCaptureTranslateInFlight();
}

// Does not consult isEnabled, so running translateArea while a translation is in flight still
// calls captureTranslate.
void run(AppCommand command, AppModel &model)
{
    switch (command) {
    case AppCommand::captureArea:
        model.captureRegion();
        break;
    case AppCommand::captureWindow:
        model.captureWindow();
        break;
    case AppCommand::captureFrontWindow:
        model.captureFrontmostWindow();
        break;
    case AppCommand::captureScreen:
        model.captureDisplay();
        break;
    case AppCommand::repeatLastArea:
        model.repeatLastRegion();
        break;
    case AppCommand::delayedCapture:
        // Passes std::nullopt for the delay, so the model's own handling of an unspecified delay
        // applies.
        model.delayedCapture(std::nullopt);
        break;
    case AppCommand::scrollingCapture:
        model.captureScrolling();
        break;
    case AppCommand::copyText:
        model.captureInstantOCR();
        break;
    case AppCommand::translateArea:
        model.captureTranslate();
        break;
    case AppCommand::recordDemo:
        // recordDemo toggles: the same command starts and stops recording, matching its changing
        // title and symbol.
        model.toggleRecording();
        break;
    case AppCommand::recordArea:
        model.recordRegion();
        break;
    case AppCommand::reopenEditor:
        model.reopenEditor();
        break;
    }
}

} // namespace vintrel::appCommands
