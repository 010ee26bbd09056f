#pragma once

#include "App/ThenAction.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace vintrel {

// The routes of `vintrel://` (and the older `pelto://`) URLs, each with its short aliases.
enum class URLRoute {
    grabArea,       // grab/area, grab, area
    grabWindow,     // grab/window, window
    grabFullscreen, // grab/fullscreen, fullscreen, display
    grabRepeat,     // grab/repeat, repeat
    grabScrolling,  // grab/scrolling, scrolling
    grabDelayed,    // grab/delayed, delayed; `seconds`
    ocr,
    translate,
    settings,      // `tab`
    recordDemo,    // record/demo, record
    recordArea,    // record/area
    windowFront,   // window/front, front
    loadClipboard, // load/clipboard, clipboard
    loadFile,      // load/file, file; `path`
    selftest,
};

// What one URL asks for, read strictly: nothing in it can reach past its own field.
struct URLRequest {
    // The lower-case route text built from host and path ("grab/area").
    QString routeText;
    // None when the route is not one of the table's: the pending actions are then emptied.
    std::optional<URLRoute> route;
    // The first `then` item, split at commas, each piece trimmed of spaces and tabs and
    // matched exactly; unknown names dropped. At most maxThenActions are kept.
    std::vector<ThenAction> then;
    // The first `seconds` item when the whole value is a finite number, limited to
    // 0 … maxDelaySeconds.
    std::optional<double> seconds;
    // The first `tab` item of a settings URL when it names a pane of the settings window.
    std::optional<QString> tab;
    // The first `path` item when it is an absolute local path without a NUL character.
    std::optional<QString> path;
    // What of the query was dropped and why, for the log: action names that are none, a
    // `seconds` that is no number, a `tab` that names no pane, a `path` that is not absolute or
    // holds a NUL.
    QStringList dropped;
};

// Turns URLs opened with the program into commands. A malformed URL, a route outside the table
// and what is dropped from a query leave a line in the log that names the URL and why; nothing
// else is told, and nothing here ever ends the program.
namespace URLSchemeHandler {

inline constexpr int maxURLLength = 64 * 1024;
inline constexpr int maxThenActions = 16;
inline constexpr double maxDelaySeconds = 3600;

// True for the schemes "vintrel" and "pelto", in any letter case.
bool isOurs(const QUrl &url);
// The request a URL of our schemes makes; nothing for another scheme, no scheme, or a URL
// longer than maxURLLength.
std::optional<URLRequest> parse(const QUrl &url);
// Reads the URL now and, when it is ours, runs it after the current event has been handled,
// unless URLs are switched off in the preferences. A route that makes a capture hands its
// `then` list to that capture alone (the log tells when it ends without one, and why); any
// other route stores the list as the model's pending actions and starts its command. GUI
// thread.
void handle(const QUrl &url);
// Logs that `text`, an argument of a launch that reads as one of our URLs but is none, was
// refused, and why.
void refuseMalformed(const QString &text, const QString &why);
// Logs that `text`, an argument of a launch that is no URL of our schemes (another scheme,
// or none), was refused.
void refuseForeign(const QString &text);

} // namespace URLSchemeHandler

} // namespace vintrel
