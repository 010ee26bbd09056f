#pragma once

// What the seed writers share: each writes the first inputs of its targets, made by our own
// encoders, into <folder>/<Target>/ (the target's name without "fuzz_"), replacing earlier seeds
// of the same name and leaving everything else in the folder alone.

#include "Foundation/PreferenceStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace vintrel::fuzz {

class Seeds {
public:
    explicit Seeds(const QString &root) : m_root(root) {}

    void put(const char *target, const QString &name, const QByteArray &bytes)
    {
        const QString folder = m_root.filePath(QString::fromLatin1(target));
        QFile file(QDir(folder).filePath(name));
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
        ++m_written;
    }

    int written() const { return m_written; }
    const QDir &root() const { return m_root; }

private:
    QDir m_root;
    int m_written = 0;
};

// The preferences file that a store filled by `fill` writes.
inline QByteArray preferencesFile(const std::function<void(PreferenceStore &)> &fill)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    {
        auto store = std::make_shared<PreferenceStore>(path);
        fill(*store);
        store->flush();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main function of a seed writer: `write` fills the folder named on the command line.
template <typename Write> int writeSeeds(int argc, char **argv, Write write)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Seeds seeds(QString::fromLocal8Bit(argv[1]));
    write(seeds);
    std::printf("wrote %d seeds into %s\n", seeds.written(), argv[1]);
    return 0;
}

} // namespace vintrel::fuzz
