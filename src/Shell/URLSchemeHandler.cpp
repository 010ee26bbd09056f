/*
 * Reads URLs of the two schemes into requests and runs them on the shared model. parse builds a
 * route text from the host and path, matches it exactly against the alias table, and reads the
 * first then, seconds, tab and path query items, noting each rejected part in dropped. handle
 * parses at once but defers run to the event loop. run checks the preference switch and logs
 * refusals or dropped parts. It then either hands the then list to the capture it starts, or
 * stores the list as pending actions and starts a command.
 */
#include "Shell/URLSchemeHandler.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Foundation/DiagnosticLogger.h"
#include "Preferences/PreferenceTab.h"
#include "Selftest/Selftest.h"

#include <QDir>
#include <QTimer>
#include <QUrlQuery>

#include <array>
#include <cmath>
#include <string_view>

namespace vintrel::URLSchemeHandler {

namespace {

// One alias of the table: a route text exactly as parse builds it, and the route it selects.
struct RouteName {
    std::string_view text;
    URLRoute route;
};

// Every text is lower case with no outer slashes, because that is the form parse compares. Several
// aliases share one route: "grab", "area" and "grab/area" all give grabArea, while "window" and
// "window/front" are distinct texts with distinct routes.
constexpr std::array<RouteName, 27> routeNames{{
    {"grab/area", URLRoute::grabArea},
    {"grab", URLRoute::grabArea},
    {"area", URLRoute::grabArea},
    {"grab/window", URLRoute::grabWindow},
    {"window", URLRoute::grabWindow},
    {"grab/fullscreen", URLRoute::grabFullscreen},
    {"fullscreen", URLRoute::grabFullscreen},
    {"display", URLRoute::grabFullscreen},
    {"grab/repeat", URLRoute::grabRepeat},
    {"repeat", URLRoute::grabRepeat},
    {"grab/scrolling", URLRoute::grabScrolling},
    {"scrolling", URLRoute::grabScrolling},
    {"grab/delayed", URLRoute::grabDelayed},
    {"delayed", URLRoute::grabDelayed},
    {"ocr", URLRoute::ocr},
    {"translate", URLRoute::translate},
    {"settings", URLRoute::settings},
    {"record/demo", URLRoute::recordDemo},
    {"record", URLRoute::recordDemo},
    {"record/area", URLRoute::recordArea},
    {"window/front", URLRoute::windowFront},
    {"front", URLRoute::windowFront},
    {"load/clipboard", URLRoute::loadClipboard},
    {"clipboard", URLRoute::loadClipboard},
    {"load/file", URLRoute::loadFile},
    {"file", URLRoute::loadFile},
    {"selftest", URLRoute::selftest},
}};

// Strips every leading and trailing copy of c, but none inside: "//grab/area/" with '/' gives
// "grab/area", and a text made only of c gives an empty string.
QString trimmedOf(const QString &text, QLatin1Char c)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == c)
        ++start;
    while (end > start && text.at(end - 1) == c)
        --end;
    return text.mid(start, end - start);
}

// Strips only spaces and tabs at both ends; other whitespace, such as a newline, stays.
QString trimmedOfBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The value of the first item named exactly `name`; nothing when there is none. An item
// without "=" has an empty value.
std::optional<QString> firstItem(const QList<QPair<QString, QString>> &items, const QString &name)
{
    // Later items with the same name are ignored: "?tab=a&tab=b" gives "a".
    for (const auto &[key, value] : items) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

std::optional<double> secondsFrom(const QString &value)
{
    // A value with any whitespace at either end is refused rather than trimmed, so " 5" and "5\n"
    // give nothing, and so does an empty value. The second test catches whitespace other than
    // spaces and tabs.
    if (value.isEmpty() || trimmedOfBlanks(value).size() != value.size() ||
        value.trimmed().size() != value.size())
        return std::nullopt;
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    // A countdown of infinite or undefined length is no countdown: the stored delay applies.
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    // Out-of-range numbers are limited, not refused: "-5" gives 0 and "7200" gives 3600.
    return std::clamp(seconds, 0.0, maxDelaySeconds);
}

// At most a few hundred characters of what came from outside, for the log.
QString shortened(const QString &text)
{
    constexpr qsizetype most = 300;
    return text.size() <= most ? text : text.left(most) + QStringLiteral("…");
}

// Why a `path` value names no file to load, for the log; nothing when it is an absolute path.
std::optional<QString> pathRefusal(const QString &value)
{
    // The system reads a path up to its first NUL, so one inside would name another file.
    if (value.contains(QChar(0)))
        return QStringLiteral("path \"%1\" contains a NUL character, which no file path holds")
            .arg(shortened(value));
    // An empty value and a relative one such as "shots/a.png" are both refused here.
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        return QStringLiteral("path \"%1\" is not an absolute path").arg(shortened(value));
    return std::nullopt;
}

} // namespace

bool isOurs(const QUrl &url)
{
    // Lower-cased first, so "VINTREL:" and "Pelto:" both count.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("vintrel") || scheme == QLatin1String("pelto");
}

std::optional<URLRequest> parse(const QUrl &url)
{
    // Length is measured on the percent-encoded form, so each escaped character counts at its
    // encoded size. An invalid URL or another scheme also gives nothing.
    if (!url.isValid() || !isOurs(url) || url.toEncoded().size() > maxURLLength)
        return std::nullopt;

    URLRequest request;
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    const QString path = trimmedOf(url.path(QUrl::FullyDecoded), QLatin1Char('/')).toLower();
    QStringList parts;
    // Empty parts are left out, so the join gets no stray slash. With neither part, the route text
    // is empty and matches no alias.
    if (!host.isEmpty())
        parts << host;
    if (!path.isEmpty())
        parts << path;
    request.routeText = parts.join(QLatin1Char('/'));
    // The first exact match wins. When none matches, route stays empty and run refuses the URL.
    for (const RouteName &name : routeNames) {
        if (request.routeText == QLatin1String(name.text.data(), qsizetype(name.text.size()))) {
            request.route = name.route;
            break;
        }
    }

    // The query is split while still encoded and each item is decoded afterwards, so an encoded
    // "&" or "=" inside a value stays in that value rather than splitting it.
    const QList<QPair<QString, QString>> items =
        QUrlQuery(url.query(QUrl::FullyEncoded)).queryItems(QUrl::FullyDecoded);
    // An empty then counts as absent. Empty pieces from doubled commas are skipped, so "a,,b"
    // gives two pieces.
    if (const auto then = firstItem(items, QStringLiteral("then")); then && !then->isEmpty()) {
        for (const QString &piece : then->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = trimmedOfBlanks(piece);
            const QByteArray raw = name.toUtf8();
            const auto action =
                enumFromRaw<ThenAction>(std::string_view(raw.constData(), raw.size()));
            // Each unknown name adds its own line. Every known name past maxThenActions adds the
            // same line, which removeDuplicates later reduces to one.
            if (!action) {
                request.dropped
                    << QStringLiteral("\"%1\" is no after-capture action").arg(shortened(name));
            } else if (int(request.then.size()) < maxThenActions) {
                request.then.push_back(*action);
            } else {
                request.dropped << QStringLiteral("actions past the first %1").arg(maxThenActions);
            }
        }
    }
    // A seconds item that is present but unusable is dropped and logged; an absent one leaves
    // seconds empty without a line.
    if (const auto seconds = firstItem(items, QStringLiteral("seconds"))) {
        request.seconds = secondsFrom(*seconds);
        if (!request.seconds)
            request.dropped
                << QStringLiteral("seconds \"%1\" is not a finite number").arg(shortened(*seconds));
    }
    // tab is checked against the panes only on a settings route; on any other route it is kept as
    // given, and run does not read it.
    request.tab = firstItem(items, QStringLiteral("tab"));
    // The window ignores a name that is none; the log says so.
    if (request.tab && request.route == URLRoute::settings &&
        !preferenceTabs::fromId(*request.tab)) {
        request.dropped << QStringLiteral("tab \"%1\" names no pane of the settings")
                               .arg(shortened(*request.tab));
        request.tab.reset();
    }
    // path is set only when pathRefusal accepts it; otherwise only its reason is kept.
    if (const auto path = firstItem(items, QStringLiteral("path"))) {
        if (const auto why = pathRefusal(*path))
            request.dropped << *why;
        else
            request.path = path;
    }
    // Collapses repeated reasons, such as the over-limit line from then.
    request.dropped.removeDuplicates();
    return request;
}

} // namespace vintrel::URLSchemeHandler

// ---- Running a request ----

namespace vintrel::URLSchemeHandler {

namespace {

bool makesCapture(const URLRequest &request)
{
    // Requires route to be set, which run checks first. A file load counts as a capture only when
    // parse accepted a path; without one, it falls to the pending-list branch of run.
    switch (*request.route) {
    case URLRoute::grabArea:
    case URLRoute::grabWindow:
    case URLRoute::grabFullscreen:
    case URLRoute::grabRepeat:
    case URLRoute::grabScrolling:
    case URLRoute::grabDelayed:
    case URLRoute::windowFront:
    case URLRoute::loadClipboard:
        return true;
    case URLRoute::loadFile:
        return request.path.has_value();
    case URLRoute::ocr:
    case URLRoute::translate:
    case URLRoute::settings:
    case URLRoute::recordDemo:
    case URLRoute::recordArea:
    case URLRoute::selftest:
        return false;
    }
    return false;
}

// Requires route to be set. The delayed grab passes seconds, which may be empty. A file load
// passes only the then list, so the description of the source is not used.
void startCapture(AppModel &model, const URLRequest &request, CaptureRequest asked)
{
    switch (*request.route) {
    case URLRoute::grabArea:
        model.captureRegion(std::move(asked));
        break;
    case URLRoute::grabWindow:
        model.captureWindow(std::move(asked));
        break;
    case URLRoute::grabFullscreen:
        model.captureDisplay(std::move(asked));
        break;
    case URLRoute::grabRepeat:
        model.repeatLastRegion(std::move(asked));
        break;
    case URLRoute::grabScrolling:
        model.captureScrolling(std::move(asked));
        break;
    case URLRoute::grabDelayed:
        model.delayedCapture(request.seconds, std::move(asked));
        break;
    case URLRoute::windowFront:
        model.captureFrontmostWindow(std::move(asked));
        break;
    case URLRoute::loadClipboard:
        model.loadFromClipboard(std::move(asked));
        break;
    case URLRoute::loadFile:
        model.loadFromFile(*request.path, std::move(asked.then));
        break;
    default:
        break;
    }
}

void refuse(const QString &url, const QString &why)
{
    DiagnosticLogger::log(QStringLiteral("Refused the URL %1: %2").arg(shortened(url), why));
}

void run(const URLRequest &request, const QString &url)
{
    // Switched off: nothing at all, the pending list included.
    if (!CapturePreferences::urlSchemeEnabled()) {
        // The switch is read when the deferred call runs, not when handle was called.
        refuse(url, QStringLiteral("URLs are switched off in the settings"));
        return;
    }
    AppModel &model = AppModel::shared();
    // An unknown route also clears the pending list, so actions from an earlier URL no longer wait
    // for a later capture.
    if (!request.route) {
        refuse(url, QStringLiteral("no route is named \"%1\"").arg(shortened(request.routeText)));
        model.setPendingActions({});
        return;
    }
    // A file load without a path is refused, naming parse's reasons when there are any. It does
    // not return: below, it still stores its then list as pending actions.
    if (*request.route == URLRoute::loadFile && !request.path) {
        const QString why = request.dropped.isEmpty() ? QStringLiteral("it names no file to load")
                                                      : request.dropped.join(QStringLiteral("; "));
        refuse(url, why);
    } else if (!request.dropped.isEmpty()) {
        DiagnosticLogger::log(QStringLiteral("Ignored in the URL %1: %2")
                                  .arg(shortened(url), request.dropped.join(QStringLiteral("; "))));
    }
    // A capture carries its own list to the image it makes, so no other URL handled while it
    // is under way takes the list or overwrites it. The pending list is for the commands that
    // make no capture of their own, and the next capture that comes without a request.
    if (makesCapture(request)) {
        // Cleared first so that earlier pending actions do not also meet this capture.
        model.setPendingActions({});
        startCapture(
            model, request,
            CaptureRequest{request.then, QStringLiteral("the URL %1").arg(shortened(url))});
        return;
    }
    model.setPendingActions(request.then);
    switch (*request.route) {
    case URLRoute::ocr:
        model.captureInstantOCR();
        break;
    case URLRoute::translate:
        model.captureTranslate();
        break;
    case URLRoute::settings:
        model.showSettings(request.tab);
        break;
    case URLRoute::recordDemo:
        model.toggleRecording();
        break;
    case URLRoute::recordArea:
        model.recordRegion();
        break;
    case URLRoute::selftest:
        Selftest::runAndLog(model);
        break;
    default:
        break; // a file load without a path: only the list is stored
    }
}

} // namespace

// Failures are logged only for our schemes; a URL of another scheme returns silently. For our
// schemes, parse fails only when the URL is invalid or too long, which are the two reasons named
// here.
void handle(const QUrl &url)
{
    auto request = parse(url);
    if (!request) {
        if (isOurs(url))
            refuse(url.toString(),
                   url.isValid()
                       ? QStringLiteral("it is longer than %1 KiB").arg(maxURLLength / 1024)
                       : QStringLiteral("it is not a valid URL"));
        return;
    }
    // Parsed now but run through a zero-delay timer, so the current event finishes first. The
    // request and URL text move into the lambda, and Qt drops the call if the model object is
    // destroyed before it fires.
    QTimer::singleShot(
        0, &AppModel::shared(),
        [request = std::move(*request), text = url.toString()] { run(request, text); });
}

// Writes the same log line as any other refusal, for a text the caller judged malformed.
void refuseMalformed(const QString &text, const QString &why)
{
    refuse(text, why);
}

void refuseForeign(const QString &text)
{
    // A text with no scheme gets its own reason; otherwise the scheme is named, cut to 300
    // characters.
    const QString scheme = QUrl(text).scheme();
    refuse(text,
           scheme.isEmpty()
               ? QStringLiteral("it names no scheme; Vintrel opens vintrel:// and pelto:// URLs")
               : QStringLiteral("Vintrel opens only vintrel:// and pelto:// URLs, not %1:")
                     .arg(shortened(scheme)));
}

} // namespace vintrel::URLSchemeHandler
