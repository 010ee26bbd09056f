#include "ai-service/PeltoAIService.h"

#include "AIContract/PeltoAIConnection.h"
#include "AIContract/PeltoAIEndpoint.h"
#include "Foundation/PreferenceStore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vintrel {

namespace {

// The user's settings as they are now: the program may have changed them since the last
// request. The file is read again only when it has changed, so that a file the store cannot
// read is copied aside once, not at every request.
LocalModelServerSettings currentServerSettings()
{
    static std::optional<std::pair<QDateTime, qint64>> readVersion;
    static LocalModelServerSettings settings;
    const QString path = PreferenceStore::defaultFilePath();
    const QFileInfo file(path);
    const std::pair version{file.lastModified(), file.exists() ? file.size() : qint64(-1)};
    if (readVersion != version) {
        readVersion = version;
        settings = LocalModelServerSettings::read(PreferenceStore(path));
    }
    return settings;
}

PeltoAIRequestHandler::Setup withServerSettings(PeltoAIRequestHandler::Setup setup)
{
    if (!setup.settings)
        setup.settings = currentServerSettings;
    return setup;
}

} // namespace

PeltoAIService::PeltoAIService(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)),
      m_requests(new PeltoAIRequestHandler(withServerSettings(m_setup.requests), this))
{
}

PeltoAIService::~PeltoAIService()
{
    if (m_server)
        m_server->close();
    if (m_lockDescriptor >= 0)
        ::close(m_lockDescriptor);
}

Result<Done, QString> PeltoAIService::listen()
{
    if (m_setup.socketPath.isEmpty()) {
        const auto path = peltoAIEndpoint::socketPath();
        if (!path)
            return path.error().message();
        m_socketPath = *path;
    } else {
        m_socketPath = m_setup.socketPath;
    }

    // One service per socket: two started at once must not remove each other's socket.
    const QByteArray lockPath = QFile::encodeName(m_socketPath + QStringLiteral(".lock"));
    m_lockDescriptor =
        ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockDescriptor < 0)
        return tr("The service's lock file cannot be opened.");
    if (::flock(m_lockDescriptor, LOCK_EX | LOCK_NB) != 0)
        return tr("Another service is already running.");

    // A socket file that something answers on belongs to a live service; only a dead one is
    // replaced.
    QLocalSocket probe;
    probe.connectToServer(m_socketPath);
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return tr("Another service already answers on %1.").arg(m_socketPath);
    }
    QLocalServer::removeServer(m_socketPath);

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath))
        return tr("The service cannot listen on %1: %2").arg(m_socketPath, m_server->errorString());
    connect(m_server, &QLocalServer::newConnection, this, &PeltoAIService::accept);
    armIdleTimer();
    return Done{};
}

void PeltoAIService::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto *connection = new PeltoAIConnection(socket, this);
        if (!connection->peerIsOwnUser()) {
            // Someone else's process reached the socket: serve it nothing.
            delete connection;
            continue;
        }
        ++m_clients;
        connection->setUnsentLimit(m_setup.unsentLimitBytes);
        connect(connection, &PeltoAIConnection::messageReceived, this,
                [this, connection](const QByteArray &message) {
                    m_lastRequest[connection] = Scheduler::shared().now();
                    watchQuiet(connection);
                    handle(connection, message);
                    armIdleTimer();
                });
        connect(connection, &PeltoAIConnection::allSent, this, [this, connection] {
            watchQuiet(connection);
            armIdleTimer();
        });
        connect(connection, &PeltoAIConnection::closed, this, [this, connection] {
            connection->deleteLater();
            clientGone(connection);
        });
        watchQuiet(connection);
    }
}

bool PeltoAIService::hasWork(const PeltoAIConnection *connection) const
{
    if (connection->unsentBytes() > 0 || connection->isReceiving())
        return true;
    // Replies owed; a request that never gets one (a cancel) counts no longer than the
    // program waits for a reply.
    const auto last = m_lastRequest.find(connection);
    return connection->receivedCount() > connection->sentCount() && last != m_lastRequest.end() &&
           Scheduler::shared().now() - last->second < m_setup.replySeconds;
}

void PeltoAIService::watchQuiet(PeltoAIConnection *connection)
{
    m_quietTimers[connection] =
        Scheduler::shared().after(m_setup.clientSeconds, connection, [this, connection] {
            if (hasWork(connection)) {
                watchQuiet(connection);
                return;
            }
            connection->close(
                tr("The client sent nothing for %1 seconds.").arg(m_setup.clientSeconds));
        });
}

void PeltoAIService::handle(PeltoAIConnection *connection, const QByteArray &message)
{
    const auto request = PeltoAIServiceRequest::fromJson(message);
    if (!request) {
        connection->close(tr("A request could not be read: %1").arg(request.error().message()));
        return;
    }
    if (request->method == PeltoAIMethod::cancel) {
        m_requests->handle(*request, connection, [](const PeltoAIServiceReply &) {});
        return;
    }
    // Every other request is answered exactly once; while enough of them are at the model
    // server, the client's further requests stay in its own socket.
    if (++m_answering[connection] >= m_setup.requestsAtOnce)
        connection->holdIncoming(true);
    m_requests->handle(*request, connection, [this, connection](const PeltoAIServiceReply &reply) {
        connection->send(reply.toJson());
        if (--m_answering[connection] < m_setup.requestsAtOnce)
            connection->holdIncoming(false);
    });
}

void PeltoAIService::clientGone(PeltoAIConnection *connection)
{
    --m_clients;
    // A client that leaves with work ends that work now; one without work changes nothing.
    if (hasWork(connection))
        armIdleTimer();
    m_quietTimers.erase(connection);
    m_lastRequest.erase(connection);
    m_answering.erase(connection);
}

void PeltoAIService::armIdleTimer()
{
    m_idleTimer = Scheduler::shared().after(m_setup.idleSeconds, this, [this] {
        const auto clients = findChildren<PeltoAIConnection *>(Qt::FindDirectChildrenOnly);
        const bool working = std::any_of(clients.begin(), clients.end(),
                                         [this](const PeltoAIConnection *connection) {
                                             return connection->isOpen() && hasWork(connection);
                                         });
        // Clients connected without work keep nothing alive; one with work is looked at
        // again an idle time later.
        if (working)
            armIdleTimer();
        else
            emit idle();
    });
}

} // namespace vintrel
