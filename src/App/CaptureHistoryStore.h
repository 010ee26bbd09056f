#pragma once

#include "App/CaptureShot.h"
#include "Foundation/Files.h"
#include "Foundation/SerialQueue.h"
#include "Markup/Annotation.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace vintrel {

// The recent captures on disk, so that they survive a restart: one folder holding, per shot,
// `<UUID>.png` (the image's pixels) and `<UUID>.json` (its annotations), and `index.json`, the
// rows of the shots from the most recently saved to the least, with creation time, size in
// points, title and summary. Shots drop out by age (`retentionDays`) and, while the history is
// on, by count (`keepCount`); the files of dropped shots are deleted.
//
// All file work runs on one serial queue, in the order it was handed over, never on the
// caller's thread. Asynchronous operations return at once; synchronous ones wait for every job
// handed over before them. Never call a synchronous operation from the queue's own work.
// No operation returns an error: a failure leaves the disk as the failed step left it, is
// reported once through fileNotices, and every file is replaced atomically (image and
// annotations before the index row that names them), so a crash leaves each file whole. The
// folder is read back as outside input, never waiting on what is not a regular file: the
// index is decoded strictly, file names come from parsed UUIDs, and images are decoded under a
// size limit. An index that cannot be read is moved aside as `index.json.corrupt-<UTC time>`
// and rebuilt from the captures on disk (each `<UUID>.png` with its `<UUID>.json`, newest file
// first, at most `keepCount`), so the user's captures come back.
class CaptureHistoryStore {
public:
    struct Setup {
        // Empty: `History` inside AppSupport::root().
        QString folder{};
        // The wall clock of the retention cutoff; null: the system clock.
        std::function<QDateTime()> now{};
    };

    CaptureHistoryStore();
    explicit CaptureHistoryStore(Setup setup);
    // Runs every job still queued.
    virtual ~CaptureHistoryStore();
    CaptureHistoryStore(const CaptureHistoryStore &) = delete;
    CaptureHistoryStore &operator=(const CaptureHistoryStore &) = delete;

    // The number of shots the history keeps while it is on.
    static constexpr int keepCount = 5;
    // The "historyEnabled" preference; read on any thread.
    static bool isEnabled();
    static void setEnabled(bool on);
    // The "historyRetentionDays" preference, at least 1.
    static std::int64_t retentionDays();

    static CaptureHistoryStore &shared();
    // Replaces the process-wide store; null restores the default one, made again on next use.
    static void setSharedForTesting(std::shared_ptr<CaptureHistoryStore> store);

    // The History folder; reading it creates nothing.
    const QString &folder() const { return m_folder; }
    QString indexPath() const;
    QString imagePath(const QUuid &id) const;
    QString annotationsPath(const QUuid &id) const;

    // Writes the shot's image and annotations, then puts its row first in the index (replacing
    // a row of the same id), then sweeps. Asynchronous. The callers decide whether the history
    // is on; the store saves whatever it is given.
    virtual void save(const CaptureShot &shot);
    // Holds the store's later jobs until `gate` is ready (a broken promise counts): the work
    // queued after this call, in order, waits for it. For a capture whose own exports go first.
    void holdUntil(std::shared_future<void> gate);
    // Rewrites the shot's annotation file; creates no folder. Asynchronous.
    virtual void updateAnnotations(const QUuid &id, const std::vector<Annotation> &annotations);
    // Sets the title and summary of the shot's row (empty texts remove them); nothing when no
    // row has the id. Asynchronous.
    virtual void updateMetadata(const QUuid &id, const QString &title, const QString &summary);
    // Sweeps, then reads the stored shots, newest save first, at most `keepCount` of them; an
    // empty list while the history is off or when the index cannot be read. `done` runs on the
    // thread of `context` (not null; in practice the GUI thread), and not at all once the
    // context is gone.
    virtual void loadAsync(QObject *context, std::function<void(std::vector<CaptureShot>)> done);
    // The annotations stored for the shot; empty when the file is missing or unreadable.
    // Synchronous.
    virtual std::vector<Annotation> annotations(const QUuid &id);
    // The image stored for the shot, with the size in points its row gives; none when the shot
    // has no row or its file is missing or unreadable. Synchronous.
    virtual std::optional<Image> image(const QUuid &id);
    // Deletes the History folder with everything in it. Synchronous.
    virtual void clear();
    // Sweeps, then counts the rows of the index. Synchronous.
    virtual int storedCount();

    // Waits until every job handed over so far has run.
    void flush() { m_queue.drain(); }

private:
    struct Row;

    // The rows of the index; an index that cannot be read is recovered first.
    std::vector<Row> readIndex() const;
    // The rows of the index file: none when it is missing, nothing when it cannot be read, and
    // then `problem` says why.
    std::optional<std::vector<Row>> readIndexFile(FileError *problem) const;
    // Moves the unreadable index aside and lists again the captures whose files are on disk.
    std::vector<Row> recoverIndex(const FileError &problem) const;
    void writeIndex(std::vector<Row> rows) const;
    void saveNow(const CaptureShot &shot) const;
    void sweep() const;
    std::vector<CaptureShot> performLoad() const;
    std::vector<Annotation> readAnnotations(const QUuid &id) const;
    std::optional<Image> readImage(const Row &row) const;
    void writeAnnotations(const QUuid &id, const std::vector<Annotation> &annotations) const;
    bool ensureFolder() const;
    bool writeFile(const QString &path, const QByteArray &bytes) const;

    const QString m_folder;
    const std::function<QDateTime()> m_now;
    // Declared last, so that it runs its queued jobs before the rest goes.
    SerialQueue m_queue;
};

} // namespace vintrel
