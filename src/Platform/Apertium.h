#pragma once

#include "Foundation/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vintrel {

// Why a batch of lines did not come back translated.
struct ApertiumError {
    enum class Kind {
        notInstalled, // the program or the asked mode is not installed
        failed,       // the program could not start, or ended with an error
        timedOut,     // no answer within the time limit
        badOutput,    // another number of lines than were sent, or more output than allowed
    };
    Kind kind;
    QString detail; // for the log; never shown as it stands

    QString message() const;
    friend bool operator==(const ApertiumError &a, const ApertiumError &b)
    {
        return a.kind == b.kind;
    }
};

// The machine translator installed on the system, run as a child process with a language
// pair ("mode") such as "eng-spa". A mode is named only as `modes()` lists it, never built
// from outside text.
class Apertium {
public:
    using Handler = std::function<void(Result<QStringList, ApertiumError>)>;

    // One batch under way. Destroying it ends the child at once, and its handler is never
    // called.
    class Run {
    public:
        virtual ~Run() = default;
    };

    virtual ~Apertium() = default;

    // The installed modes, sorted; empty when the program itself is missing. Reads the
    // installation afresh on every call; safe from any thread.
    virtual QStringList modes() const = 0;

    // Translates `lines` (none may hold a line feed) with `mode`, line i of the answer for
    // line i of the batch. `done` runs once on the calling thread, from its event loop,
    // unless the returned run is destroyed first. Call from a thread with an event loop.
    virtual std::unique_ptr<Run> translate(const QString &mode, const QStringList &lines,
                                           Handler done) = 0;

    static Apertium &shared();
    // Null restores the installed program.
    static void setSharedForTesting(std::shared_ptr<Apertium> apertium);
};

} // namespace vintrel
