/*
 * Sends a DiagnosticLogger's output into files in a private temporary folder, with its own
 * PreferenceStore, and reads the written messages back for assertions. Member order matters: m_dir
 * is declared first, so it exists before the preference file path and the logs folder callback are
 * built from it.
 */
#pragma once

#include "Foundation/DiagnosticLogger.h"
#include "Foundation/PreferenceStore.h"
#include "support/ScopedShared.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace vintrel::testing {

// Puts a diagnostic log in a temporary folder in place of the shared one for its lifetime.
class LogCapture {
public:
    LogCapture()
        : m_store(std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))),
          m_logger(std::make_shared<DiagnosticLogger>(
              DiagnosticLogger::Setup{m_store.get(), [this] { return m_dir.filePath("logs"); },
                                      [] { return QDateTime::currentDateTime(); }}))
    {
    }

    // The messages written so far, without their timestamps.
    QStringList messages() const
    {
        // Waits for pending writes first, so messages logged just before the call are included.
        m_logger->waitUntilWritten();
        QStringList found;
        const QDir logs(m_dir.filePath("logs"));
        // Files are read in name order, so with several log files the messages come out grouped by
        // file.
        for (const QString &name : logs.entryList(QDir::Files, QDir::Name)) {
            QFile file(logs.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                // The first double space separates the timestamp from the message. A line without
                // one, such as the empty piece after a final newline, is dropped.
                const qsizetype gap = line.indexOf(QStringLiteral("  "));
                if (gap >= 0)
                    found.append(line.mid(gap + 2));
            }
        }
        return found;
    }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<PreferenceStore> m_store;
    ScopedShared<DiagnosticLogger> m_logger;
};

} // namespace vintrel::testing
