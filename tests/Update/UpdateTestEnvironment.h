#pragma once

#include "Foundation/DiagnosticLogger.h"
#include "Foundation/PreferenceStore.h"
#include "Platform/Desktop.h"

#include "support/FakeDesktop.h"
#include "support/ScopedShared.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace vintrel::testing {

// A private preference file, a log folder with a fixed clock, and a desktop that records what
// it was asked to open, each in place of the shared one for the length of a test.
class UpdateTestEnvironment {
public:
    UpdateTestEnvironment()
        : m_store(std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))),
          m_logger(std::make_shared<DiagnosticLogger>(DiagnosticLogger::Setup{
              m_store.get(), [this] { return m_dir.filePath("logs"); },
              [] { return QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC); }}))
    {
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    PreferenceStore &store() { return *m_store; }
    FakeDesktop &desktop() { return *m_desktop; }

    // Everything logged so far.
    QString log()
    {
        m_logger->waitUntilWritten();
        QString text;
        for (const QString &name : QDir(m_dir.filePath("logs")).entryList(QDir::Files)) {
            QFile file(QDir(m_dir.filePath("logs")).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<PreferenceStore> m_store;
    std::shared_ptr<DiagnosticLogger> m_logger;
    ScopedShared<PreferenceStore> m_storeSlot{m_store};
    ScopedShared<DiagnosticLogger> m_loggerSlot{m_logger};
    ScopedShared<Desktop, FakeDesktop> m_desktop;
};

} // namespace vintrel::testing
