#pragma once

// The preferences file of the preference targets, in the scratch folder.

#include "FuzzSupport.h"

#include <QFile>

namespace vintrel::fuzz {

inline QString preferencesPath()
{
    return scratchFolder().filePath(QStringLiteral("preferences.json"));
}

// Copies the store kept of files it could not read in full.
inline QStringList corruptCopies()
{
    return scratchFolder().entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
}

// Starts an input with nothing but `content` (or no file at all) in the folder.
inline void resetPreferences(const QByteArray *content)
{
    for (const QString &name : scratchFolder().entryList(QDir::Files))
        QFile::remove(scratchFolder().filePath(name));
    if (!content)
        return;
    QFile file(preferencesPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(*content) != content->size())
        std::abort();
}

} // namespace vintrel::fuzz
