/*
 * Downloads model files, one fetch at a time, on a dedicated thread. ModelFetchWorker queues
 * start() and abort() to a Session living on that thread. The Session streams the HTTP reply into
 * a temporary file beside the destination, never letting more than the expected size reach disk.
 * It renames the file into place only when the exact size arrived. Progress goes out through a
 * shared ProgressSlot, throttled, and exactly one finish report per fetch is queued to the context
 * object's thread. Starting a fetch while one runs ends the older one as cancelled.
 */
#include "Intelligence/Model/ModelFetchWorker.h"

#include "Intelligence/Model/ModelFiles.h"
#include "Intelligence/Model/ProgressThrottle.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cerrno>
#include <optional>
#include <unistd.h>
#include <vector>

namespace vintrel {

namespace {

// How much the network layer may hold before the worker has written it out.
constexpr qint64 readBufferSize = 1024 * 1024;
// Each redirect is still checked by isAllowed() before it is followed.
constexpr int maximumRedirects = 10;

bool isAllowed(const QUrl &url, bool allowLoopbackHttp)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return allowLoopbackHttp && url.scheme() == QLatin1String("http") &&
           url.host() == QLatin1String("127.0.0.1");
}

// The latest progress of the fetch in flight, shared with the report waiting in the queue.
struct ProgressSlot {
    // These are atomics because the worker thread writes them and the context thread reads them in
    // the queued report.
    std::atomic<quint64> id{0};
    std::atomic<qint64> written{0};
    // -1 means the server sent no Content-Length.
    std::atomic<qint64> total{-1};
    ProgressThrottle throttle;
};

// The fetch a session runs. Outside the session's class, so that it is complete, default
// initialisers included, where the session's optional of it is declared.
struct CurrentFetch {
    ModelFetch fetch;
    QNetworkReply *reply = nullptr;
    std::optional<modelfiles::TemporaryFile> file;
    qint64 written = 0;
    qint64 total = -1;
    bool statusChecked = false;
};

} // namespace

class ModelFetchWorker::Session : public QObject {
public:
    Session(QObject *context, Sinks sinks) : m_context(context), m_sinks(std::move(sinks)) {}

    void start(ModelFetch fetch)
    {
        // A new fetch replaces the running one, whose owner receives a cancelled result for its
        // id.
        if (m_current)
            end(LocalAIError::cancelled());
        m_current.emplace();
        m_current->fetch = std::move(fetch);
        CurrentFetch &current = *m_current;
        // The flag is checked once here. Later cancellation goes through abort().
        if (current.fetch.cancelled && current.fetch.cancelled->load())
            return end(LocalAIError::cancelled());
        if (!isAllowed(current.fetch.url, current.fetch.allowLoopbackHttp))
            return end(LocalAIError::refusedAddress(current.fetch.url.toDisplayString()));
        auto file = modelfiles::TemporaryFile::create(QFileInfo(current.fetch.destination).path());
        if (!file)
            return end(file.error());
        current.file.emplace(std::move(file).value());

        // The manager is created on first use inside the session, which by then lives on the
        // worker thread, so the manager and its replies live there too.
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        QNetworkRequest request(current.fetch.url);
        request.setHeader(QNetworkRequest::UserAgentHeader, current.fetch.userAgent);
        // With this policy, a redirect is followed only after redirectAllowed() is emitted from
        // the `redirected` handler below.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(maximumRedirects);
        // The bytes are always taken from the network, never from a cache.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        QNetworkReply *reply = m_network->get(request);
        // Together with the 128 KiB read buffer, this bounds memory when the disk is slower than
        // the network.
        reply->setReadBufferSize(readBufferSize);
        current.reply = reply;
        // The counts are reset before the id changes, so a report that reads the new id reads
        // this fetch's counts.
        m_progress->written = 0;
        m_progress->total = -1;
        m_progress->id = current.fetch.id;
        m_progress->throttle.restart();

        const quint64 id = current.fetch.id;
        // Each handler captures the fetch id, so signals that arrive after this fetch was replaced
        // or ended do nothing.
        connect(reply, &QNetworkReply::redirected, this, [this, id, reply](const QUrl &target) {
            if (!isCurrent(id))
                return;
            if (isAllowed(target, m_current->fetch.allowLoopbackHttp))
                emit reply->redirectAllowed();
            else
                end(LocalAIError::refusedAddress(target.toDisplayString()));
        });
        connect(reply, &QNetworkReply::readyRead, this, [this, id] {
            if (isCurrent(id))
                receive();
        });
        connect(reply, &QNetworkReply::finished, this, [this, id] {
            if (isCurrent(id))
                complete();
        });
    }

    void abort(quint64 id)
    {
        if (isCurrent(id))
            end(LocalAIError::cancelled());
    }

private:
    bool isCurrent(quint64 id) const { return m_current && m_current->fetch.id == id; }

    // False, after ending the fetch, when the server answered with an error status.
    bool checkStatus()
    {
        CurrentFetch &current = *m_current;
        if (current.statusChecked)
            return true;
        const QVariant status = current.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Until the headers are in there is no status, and nothing is marked checked yet.
        if (!status.isValid())
            return true;
        current.statusChecked = true;
        const int code = status.toInt();
        // Example: a 404 ends the fetch with badServerResponse(404) before any body byte is
        // written.
        if (code < 200 || code > 299) {
            end(LocalAIError::badServerResponse(code));
            return false;
        }
        const QVariant length = current.reply->header(QNetworkRequest::ContentLengthHeader);
        current.total = length.isValid() ? length.toLongLong() : -1;
        return true;
    }

    void receive()
    {
        if (!checkStatus())
            return;
        CurrentFetch &current = *m_current;
        while (current.reply->bytesAvailable() > 0) {
            const qint64 n = current.reply->read(m_buffer.data(), qint64(m_buffer.size()));
            if (n <= 0)
                break;
            // Example: expectedBytes 1000, 900 written and a chunk of 200 gives 1100, so the fetch
            // ends and that chunk is never written.
            if (current.written + n > current.fetch.expectedBytes) {
                // Never more than the catalogue size reaches the disk.
                return end(LocalAIError::wrongSize(current.fetch.fileName));
            }
            const char *data = m_buffer.data();
            qint64 left = n;
            while (left > 0) {
                // Short writes are continued from where they stopped, and an interrupted call is
                // retried. A zero or negative count ends the fetch with errno's reason.
                const ssize_t written = ::write(current.file->fd(), data, size_t(left));
                if (written < 0 && errno == EINTR)
                    continue;
                if (written < 1)
                    return end(LocalAIError::fileFailed(
                        QT_TRANSLATE_NOOP("LocalAIError", "Could not write “%1”: %2"),
                        current.fetch.destination, errno));
                data += written;
                left -= written;
            }
            current.written += n;
        }
        reportProgress();
    }

    void complete()
    {
        CurrentFetch &current = *m_current;
        // The status is checked first, so an error status is reported as a bad server response
        // rather than as a network failure.
        if (!checkStatus())
            return;
        if (current.reply->error() != QNetworkReply::NoError)
            return end(LocalAIError::networkFailed(current.reply->errorString()));
        // Drains whatever arrived with `finished`. If that ended the fetch, m_current is empty and
        // `current` must not be touched.
        receive();
        if (!m_current)
            return;
        if (current.written != current.fetch.expectedBytes)
            return end(LocalAIError::wrongSize(current.fetch.fileName));
        auto committed = current.file->commit(current.fetch.destination);
        if (!committed)
            return end(committed.error());
        // The size is read again after the rename, and a file of the wrong size is removed rather
        // than left in place.
        if (modelfiles::entrySize(current.fetch.destination) != current.fetch.expectedBytes) {
            (void)modelfiles::removeTree(current.fetch.destination);
            return end(LocalAIError::wrongSize(current.fetch.fileName));
        }
        end(Done{});
    }

    void reportProgress()
    {
        const CurrentFetch &current = *m_current;
        // The counts are always stored, so a queued report shows the latest values even when this
        // call posts nothing.
        m_progress->written = current.written;
        m_progress->total = current.total;
        if (!m_progress->throttle.shouldPost())
            return;
        QMetaObject::invokeMethod(
            m_context,
            [slot = m_progress, sink = m_sinks.onProgress] {
                // delivered() runs on the context thread and lets the throttle post again. The id
                // is read at delivery, so the counts belong to whichever fetch is current then.
                slot->throttle.delivered();
                const quint64 id = slot->id;
                sink(id, slot->written, slot->total);
            },
            Qt::QueuedConnection);
    }

    // Ends the fetch in flight: the reply stops, a temporary file that was not renamed into
    // place is removed, and the one result goes out.
    void end(Result<Done, LocalAIError> result)
    {
        // The fetch is moved out first, so isCurrent() is false for anything this ending triggers.
        CurrentFetch current = std::move(*m_current);
        m_current.reset();
        if (current.reply) {
            // Disconnecting stops the reply's remaining signals before abort(), which would
            // otherwise emit `finished`.
            current.reply->disconnect(this);
            if (current.reply->isRunning())
                current.reply->abort();
            current.reply->deleteLater();
        }
        // Releasing the file removes it, unless commit() already renamed it into place.
        current.file.reset();
        QMetaObject::invokeMethod(
            m_context,
            [sink = m_sinks.onFinished, id = current.fetch.id, result = std::move(result)] {
                sink(id, result);
            },
            Qt::QueuedConnection);
    }

    QObject *const m_context;
    const Sinks m_sinks;
    QNetworkAccessManager *m_network = nullptr;
    std::optional<CurrentFetch> m_current;
    // This is the chunk size for each read from the reply.
    std::vector<char> m_buffer = std::vector<char>(128 * 1024);
    std::shared_ptr<ProgressSlot> m_progress = std::make_shared<ProgressSlot>();
};

ModelFetchWorker::ModelFetchWorker(QObject *context, Sinks sinks)
    : m_session(new Session(context, std::move(sinks)))
{
    m_thread.setObjectName(QStringLiteral("ModelFetch"));
    // The session has no parent, so it can be moved, and it is moved before the thread starts
    // running its events.
    m_session->moveToThread(&m_thread);
    m_thread.start();
}

ModelFetchWorker::~ModelFetchWorker()
{
    // The session, its network objects and any temporary file end on their own thread; the
    // thread is joined before the context can go, so no report outlives it.
    QMetaObject::invokeMethod(
        m_session, [session = m_session] { delete session; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void ModelFetchWorker::start(ModelFetch fetch)
{
    QMetaObject::invokeMethod(
        m_session,
        [session = m_session, fetch = std::move(fetch)]() mutable {
            session->start(std::move(fetch));
        },
        Qt::QueuedConnection);
}

void ModelFetchWorker::abort(quint64 id)
{
    QMetaObject::invokeMethod(
        m_session, [session = m_session, id] { session->abort(id); }, Qt::QueuedConnection);
}

} // namespace vintrel
