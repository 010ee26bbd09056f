#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace vintrel {

class InstanceLock;

// A mark beside a recording for as long as it is written: the hidden file ".<movie>.recording",
// locked by the writing process. A run that is killed or crashes leaves its mark unlocked, so a
// later run tells the recordings it left unfinished from those that ended well, and from those
// another running instance is still writing.
class RecordingMarker {
public:
    // Marks the recording at `moviePath`; null when no mark could be made.
    static std::unique_ptr<RecordingMarker> place(const QString &moviePath);
    // Takes the mark away: the recording has ended, its file finished, kept or removed.
    ~RecordingMarker();
    RecordingMarker(const RecordingMarker &) = delete;
    RecordingMarker &operator=(const RecordingMarker &) = delete;

    // The movies in `folder` whose writers ended without taking their marks away. Their marks
    // go, and with them the temporary files a finishing cut short left; a mark without its movie
    // just goes. Marks that a living process holds are left alone.
    static QStringList takeLeftovers(const QString &folder);

private:
    RecordingMarker(QString path, std::unique_ptr<InstanceLock> lock);

    const QString m_path;
    std::unique_ptr<InstanceLock> m_lock;
};

} // namespace vintrel
