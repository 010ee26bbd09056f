#pragma once

#include "Foundation/SerialQueue.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace vintrel {

class PreferenceStore;

// The program's one log: a text file per local day in the logs folder, one line per event,
// written in the background in the order the lines were handed in.
class DiagnosticLogger {
public:
    struct Setup {
        // The preferences that hold the switch; null means the shared store at each use.
        PreferenceStore *preferences = nullptr;
        // The logs folder, asked at every write (it is created again if removed).
        std::function<QString()> folder;
        // The current time; the line's timestamp is taken in UTC, the file's day locally.
        std::function<QDateTime()> clock;
    };

    DiagnosticLogger(); // the logs folder of AppSupport, the shared preferences, the real clock
    explicit DiagnosticLogger(Setup setup);

    // Appends one line unless diagnostics are off; returns at once, from any thread.
    static void log(const QString &message) { shared().write(message); }

    void write(const QString &message);
    // The "diagnosticsEnabled" preference: on unless a Boolean false is stored.
    bool isEnabled() const;
    void setEnabled(bool enabled);
    QString folder() const { return m_setup.folder(); }
    // Waits until every line handed in so far is written.
    void waitUntilWritten() { m_queue.drain(); }

    // "2024-05-01T09:30:00Z  message\n", with line breaks inside the message escaped so
    // that a message can never start a line of its own.
    static QString formatLine(const QDateTime &moment, const QString &message);
    // "vintrel-2024-05-01.log"
    static QString fileName(const QDate &day);

    static DiagnosticLogger &shared();
    static void setSharedForTesting(std::shared_ptr<DiagnosticLogger> logger);

private:
    PreferenceStore &preferences() const;
    void append(const QString &line);

    const Setup m_setup;
    SerialQueue m_queue; // last, so pending lines are written before the rest goes
};

} // namespace vintrel
