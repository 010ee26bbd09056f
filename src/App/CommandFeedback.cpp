/*
 * Sorts feedback messages into tones by their opening words, and builds the failure and clipboard
 * texts those messages use.
 */
#include "App/CommandFeedback.h"

#include <QCoreApplication>

namespace vintrel::commandFeedback {

namespace {

// Messages that report a command that did not happen.
const QStringView failurePrefixes[] = {u"Save failed", u"Copy failed", u"Pin failed",
                                       u"Text recognition failed", u"Couldn’t copy"};

} // namespace

Tone toneOf(const QString &message)
{
    if (message.startsWith(QLatin1String("Saved")))
        return Tone::success;
    // Reached only after the "Saved" test fails: "Save failed — disk full" does not begin with
    // "Saved", so it comes here and matches "Save failed".
    for (const QStringView prefix : failurePrefixes) {
        if (message.startsWith(prefix))
            return Tone::failure;
    }
    return Tone::neutral;
}

QString failed(const char *command, const QString &reason)
{
    // failed("Save", reason) yields a message that toneOf reads as a failure, while a command
    // outside the prefix list yields a neutral one.
    return QString::fromUtf8(command) + QStringLiteral(" failed — ") + reason;
}

QString clipboardRefused()
{
    return QCoreApplication::translate("CommandFeedback", "The clipboard did not take it.");
}

} // namespace vintrel::commandFeedback
