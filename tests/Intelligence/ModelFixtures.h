#pragma once

#include "Intelligence/Model/LocalAICatalog.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <numeric>

namespace vintrel::testing {

// The real catalogue's thirteen names with sizes small enough to write in a test: file i has
// 100 + i bytes, and the weights 4096, so a byte short or long is easy to make.
inline LocalAICatalog smallCatalog(const QString &hubBase = QStringLiteral("https://hub.test/"))
{
    LocalAICatalog catalog = LocalAICatalog::standard();
    for (std::size_t i = 0; i < catalog.files.size(); ++i) {
        LocalAIModelFile &file = catalog.files[i];
        file.bytes = file.name == QLatin1String("model.safetensors") ? 4096 : qint64(100 + i);
    }
    catalog.expectedBytes =
        std::accumulate(catalog.files.begin(), catalog.files.end(), qint64(0),
                        [](qint64 sum, const LocalAIModelFile &file) { return sum + file.bytes; });
    catalog.hubBase = hubBase;
    return catalog;
}

// Reproducible content of a model file: its name repeated to the size asked.
inline QByteArray modelFileContent(const QString &name, qint64 bytes)
{
    QByteArray content;
    const QByteArray unit = name.toUtf8() + '\n';
    while (content.size() < bytes)
        content += unit;
    content.truncate(bytes);
    return content;
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// Writes every catalogue file into `folder`; `skip` leaves one out and `delta` changes the
// size of the weights.
inline void writeModel(const LocalAICatalog &catalog, const QString &folder,
                       const QString &skip = {}, qint64 weightsDelta = 0)
{
    for (const LocalAIModelFile &file : catalog.files) {
        if (file.name == skip)
            continue;
        qint64 bytes = file.bytes;
        if (file.name == QLatin1String("model.safetensors"))
            bytes += weightsDelta;
        writeFile(QDir(folder).filePath(file.name), modelFileContent(file.name, bytes));
    }
}

} // namespace vintrel::testing
