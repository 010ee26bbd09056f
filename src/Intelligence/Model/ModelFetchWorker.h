#pragma once

#include "Foundation/Result.h"
#include "Intelligence/Model/LocalAIError.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

namespace vintrel {

// One model file to fetch into the install folder.
struct ModelFetch {
    quint64 id = 0;
    QUrl url;
    QString destination; // the file in the install folder; its folder must exist
    QString fileName;    // for messages
    qint64 expectedBytes = 0;
    QByteArray userAgent;
    // Tests serve files over plain HTTP from 127.0.0.1; everything else must be HTTPS.
    bool allowLoopbackHttp = false;
    std::shared_ptr<const std::atomic<bool>> cancelled;
};

// Downloads model files on a thread of its own, one network session for all of them. The body
// streams into a new "VintrelModel-<UUID>" file beside the destination (created exclusively)
// and is renamed over the destination once it has arrived whole, so nothing partial or foreign
// ever stands under a catalogue name. Only HTTPS addresses and redirects are followed; a
// status outside 200 … 299, a body longer or shorter than the catalogue size, and a stopped
// fetch leave no file behind.
//
// Reports reach `context`'s thread (the GUI thread) queued, and are dropped once `context` is
// gone. Every fetch ends with exactly one `onFinished`. Progress is thinned out: at most one
// report waits in the queue, at most every 33 ms, carrying the latest count.
class ModelFetchWorker {
public:
    struct Sinks {
        // Bytes written so far and the length the server announced (-1 when it sent none).
        std::function<void(quint64 id, qint64 written, qint64 total)> onProgress;
        std::function<void(quint64 id, Result<Done, LocalAIError> result)> onFinished;
    };

    ModelFetchWorker(QObject *context, Sinks sinks);
    ~ModelFetchWorker();
    ModelFetchWorker(const ModelFetchWorker &) = delete;
    ModelFetchWorker &operator=(const ModelFetchWorker &) = delete;

    // Both return at once; callable from the context's thread.
    void start(ModelFetch fetch);
    // Stops the fetch if it is the one in flight; it then finishes as cancelled.
    void abort(quint64 id);

private:
    class Session;

    QThread m_thread;
    Session *m_session; // lives on m_thread
};

} // namespace vintrel
