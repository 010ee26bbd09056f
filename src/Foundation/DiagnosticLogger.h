#pragma once

#include "Foundation/SerialQueue.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

class PreferenceStore;

// The program's one log: a text file per local day in the logs folder, one line per event,
// written in the background in the order the lines were handed in.
//
// Bounded, so that a flood of events cannot fill the disk: a message that comes again right
// after itself is counted instead of written again ("Repeated 41 more times: …", written
// when another message comes, two seconds after the first repeat of a run, and when the
// logger is drained or goes); a day's file that would pass maxFileBytes is set aside as a numbered
// piece of that day ("vintrel-2024-05-01.1.log", then .2, …) and a new one begun under the day's
// name; and our files never hold more than maxFolderBytes in all: when a file is begun, the
// oldest go (days in order, a day's pieces before its file) until the others leave it room to
// fill. Other files in the folder are left alone.
class DiagnosticLogger {
public:
    static constexpr qint64 defaultMaxFileBytes = qint64(4) << 20;
    static constexpr qint64 defaultMaxFolderBytes = qint64(16) << 20;
    // How long a run of repeats is counted before its count is written.
    static constexpr double repeatCountSeconds = 2;

    struct Setup {
        // The preferences that hold the switch; null means the shared store at each use.
        PreferenceStore *preferences = nullptr;
        // The logs folder, asked at every write (it is created again if removed).
        std::function<QString()> folder;
        // The current time; the line's timestamp is taken in UTC, the file's day locally.
        std::function<QDateTime()> clock;
        qint64 maxFileBytes = defaultMaxFileBytes;
        qint64 maxFolderBytes = defaultMaxFolderBytes;
    };

    DiagnosticLogger(); // the logs folder of AppSupport, the shared preferences, the real clock
    explicit DiagnosticLogger(Setup setup);
    // Writes what is still queued, and the count of a run of repeats.
    ~DiagnosticLogger();
    DiagnosticLogger(const DiagnosticLogger &) = delete;
    DiagnosticLogger &operator=(const DiagnosticLogger &) = delete;

    // Appends one line unless diagnostics are off; returns at once, from any thread.
    static void log(const QString &message) { shared().write(message); }

    void write(const QString &message);
    // The "diagnosticsEnabled" preference: on unless a Boolean false is stored.
    bool isEnabled() const;
    void setEnabled(bool enabled);
    QString folder() const { return m_setup.folder(); }
    // Waits until every line handed in so far is written, the count of repeats included.
    void waitUntilWritten();

    // "2024-05-01T09:30:00Z  message\n", with line breaks inside the message escaped so
    // that a message can never start a line of its own, and the other control characters but
    // the tab shown as escapes too ("\0" for a NUL, "\u001b" and the like), never raw.
    static QString formatLine(const QDateTime &moment, const QString &message);
    // "vintrel-2024-05-01.log"
    static QString fileName(const QDate &day);
    // "vintrel-2024-05-01.3.log": a piece of that day set aside when the day's file was full.
    static QString pieceName(const QDate &day, int piece);

    static DiagnosticLogger &shared();
    static void setSharedForTesting(std::shared_ptr<DiagnosticLogger> logger);

private:
    PreferenceStore &preferences() const;
    // Queue only.
    void take(const QDateTime &moment, const QString &message);
    void writeRepeats();
    void append(const QString &line);
    // Renames the day's file to its next piece; false when it stays.
    bool setAside(const QString &folder, const QDate &day, const QString &path);
    void prune(const QString &folder, const QString &keep);

    const Setup m_setup;
    // Queue only: the last message written, and the run of repeats of it not yet written.
    std::optional<QString> m_last;
    qint64 m_repeats = 0;
    quint64 m_run = 0; // numbers the runs of repeats, so a late count finds its own
    QDateTime m_lastRepeat;
    bool m_prunedOnce = false;
    SerialQueue m_queue; // last, so pending lines are written before the rest goes
};

} // namespace vintrel
