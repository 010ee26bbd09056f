#pragma once

#include <QString>

namespace vintrel {

// The short messages that confirm a command or say why it did not happen, as the editor's toast
// and the thumbnail panel's capsule show them.
namespace commandFeedback {

// Decided by the message's beginning, case-sensitively, "Saved" first.
enum class Tone { success, failure, neutral };
Tone toneOf(const QString &message);

// "<command> failed — <reason>".
QString failed(const char *command, const QString &reason);
// The reason a copy reports when the clipboard did not take what was put on it.
QString clipboardRefused();

} // namespace commandFeedback
} // namespace vintrel
