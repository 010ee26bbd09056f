#include "Recording/RecordingMarker.h"

#include "Foundation/Files.h"
#include "Platform/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vintrel {

namespace {

const QString suffix = QStringLiteral(".recording");

QString markOf(const QString &moviePath)
{
    const QFileInfo movie(moviePath);
    return movie.dir().filePath(QLatin1Char('.') + movie.fileName() + suffix);
}

} // namespace

RecordingMarker::RecordingMarker(QString path, std::unique_ptr<InstanceLock> lock)
    : m_path(std::move(path)), m_lock(std::move(lock))
{
}

RecordingMarker::~RecordingMarker()
{
    // Removed while still locked, so no later run finds it free in between.
    QFile::remove(m_path);
}

std::unique_ptr<RecordingMarker> RecordingMarker::place(const QString &moviePath)
{
    const QString path = markOf(moviePath);
    auto lock = InstanceLock::tryAcquire(path);
    if (!lock)
        return nullptr;
    return std::unique_ptr<RecordingMarker>(new RecordingMarker(path, std::move(lock)));
}

QStringList RecordingMarker::takeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList movies;
    for (const QString &name : names) {
        if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(suffix))
            continue;
        const QString path = dir.filePath(name);
        const auto lock = InstanceLock::tryAcquire(path);
        if (!lock)
            continue; // still being written, here or by another instance
        const QString movie = name.mid(1, name.size() - 1 - suffix.size());
        if (QFileInfo(dir.filePath(movie)).isFile())
            movies << dir.filePath(movie);
        // What its making whole had written before the end: the movie stays as it was.
        for (const QString &other : names) {
            if (other.startsWith(QLatin1Char('.') + movie + QLatin1Char('.')) &&
                files::isAtomicWriteLeftover(other))
                QFile::remove(dir.filePath(other));
        }
        QFile::remove(path);
    }
    return movies;
}

} // namespace vintrel
