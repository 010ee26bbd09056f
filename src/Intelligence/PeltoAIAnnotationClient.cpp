/*
 * Talks to a separate local service over a local socket. send() gives each call an id, stores its
 * reply handler with a deadline in m_pending, and either writes the message or queues it in
 * m_outbox while connecting. connectNow and attemptConnection open the socket. If nothing answers,
 * the service program is started once and the connection is retried every 0.05 s until the connect
 * time runs out. connectionEstablished checks the peer's user and flushes the outbox, and receive
 * matches replies to handlers by id. fail() tears everything down and answers each pending call
 * with an unreachable error. Results reach callers on their context's thread through deliver.
 */
#include "Intelligence/PeltoAIAnnotationClient.h"

#include "AIContract/PeltoAIConnection.h"
#include "AIContract/PeltoAIEndpoint.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/SharedInstance.h"
#include "Foundation/TextUnits.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

namespace vintrel {

namespace {

// How often a service that is starting up is tried again.
constexpr double kRetrySeconds = 0.05;

SharedInstance<PeltoAIAnnotationClient> &peltoAIAnnotationClientSlot()
{
    // The slot holds the client that shared() returns and setSharedForTesting() replaces; its
    // factory builds a client with default Setup.
    static SharedInstance<PeltoAIAnnotationClient> slot(
        [] { return std::make_shared<PeltoAIAnnotationClient>(); });
    return slot;
}

// Runs `handler` with `value` on the context's thread, later, unless the context is gone.
template <typename T>
void deliver(QObject *context, PeltoAIAnnotationClient::Handler<T> handler,
             Result<T, PeltoAIError> value)
{
    // With no context, nobody receives the answer, so the result is dropped.
    if (!context)
        return;
    // The guard is checked again when the queued call runs, because the context may be destroyed
    // between posting and delivery.
    QPointer<QObject> guard(context);
    // The call is queued even on the context's own thread, so a handler never runs inside the call
    // that produced its result.
    QMetaObject::invokeMethod(
        context,
        [guard, handler = std::move(handler), value = std::move(value)] {
            if (guard)
                handler(value);
        },
        Qt::QueuedConnection);
}

// The error of a reply without usable data: the service's text wins, an empty one included.
PeltoAIError replyError(PeltoAIError::Kind kind, const PeltoAIServiceReply &reply)
{
    // value_or keeps a service text even when it is empty; only a missing text falls back to the
    // default for kind.
    return {kind, reply.error.value_or(PeltoAIError::defaultText(kind))};
}

// The handler of a reply that should carry a `Record`: its data decoded, or the error of
// `kind` with the service's text.
template <typename Record>
std::function<void(Result<PeltoAIServiceReply, PeltoAIError>)>
recordReply(PeltoAIError::Kind kind, QObject *context,
            PeltoAIAnnotationClient::Handler<Record> done)
{
    // The reply may come long after the request, so a guard is captured; if the context is gone,
    // deliver sees null and drops the result.
    return [kind, guard = QPointer<QObject>(context),
            done = std::move(done)](Result<PeltoAIServiceReply, PeltoAIError> reply) {
        using Outcome = Result<Record, PeltoAIError>;
        if (!reply) {
            deliver<Record>(guard, done, Outcome(reply.error()));
            return;
        }
        // A reply without data, or with data that Record::fromJson rejects, falls through to the
        // error of kind.
        if (reply->data) {
            if (auto record = Record::fromJson(reply->data->toUtf8())) {
                deliver<Record>(guard, done, Outcome(std::move(record).value()));
                return;
            }
        }
        // What does not decode is no answer; the decoder's reason is not the user's concern.
        deliver<Record>(guard, done, Outcome(replyError(kind, *reply)));
    };
}

} // namespace

PeltoAIAnnotationClient::PeltoAIAnnotationClient() : PeltoAIAnnotationClient(Setup{}) {}

PeltoAIAnnotationClient::PeltoAIAnnotationClient(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup))
{
}

PeltoAIAnnotationClient::~PeltoAIAnnotationClient()
{
    if (m_connection)
        m_connection->disconnect(this);
}

PeltoAIAnnotationClient &PeltoAIAnnotationClient::shared()
{
    return peltoAIAnnotationClientSlot().get();
}

void PeltoAIAnnotationClient::setSharedForTesting(std::shared_ptr<PeltoAIAnnotationClient> client)
{
    peltoAIAnnotationClientSlot().replace(std::move(client));
}

void PeltoAIAnnotationClient::prepare(const QString &directory, QObject *context,
                                      Handler<Done> done)
{
    // A repeat request for the folder already prepared answers at once, without a round trip.
    // fail() clears m_preparedDirectory, so after a reconnect the service is asked again.
    if (m_preparedDirectory == directory) {
        deliver<Done>(context, std::move(done), Done{});
        return;
    }
    QPointer<QObject> guard(context);
    send(PeltoAIMethod::prepare, directory,
         [this, directory, guard, done = std::move(done)](auto reply) {
             if (!reply) {
                 deliver<Done>(guard, done, reply.error());
                 return;
             }
             if (!reply->ok) {
                 deliver<Done>(guard, done, replyError(PeltoAIError::Kind::prepareFailed, *reply));
                 return;
             }
             // Replies arrive only on the current connection, so the folder is ready there.
             m_preparedDirectory = directory;
             deliver<Done>(guard, done, Done{});
         });
}

void PeltoAIAnnotationClient::generate(const PeltoAIGenerateRequest &request, QObject *context,
                                       Handler<PeltoAIGenerateResponse> done)
{
    send(PeltoAIMethod::generate, QString::fromUtf8(request.toJson()),
         recordReply<PeltoAIGenerateResponse>(PeltoAIError::Kind::generationFailed, context,
                                              std::move(done)));
}

void PeltoAIAnnotationClient::translate(const PeltoAITranslateRequest &request, QObject *context,
                                        Handler<PeltoAITranslateResponse> done)
{
    send(PeltoAIMethod::translate, QString::fromUtf8(request.toJson()),
         recordReply<PeltoAITranslateResponse>(PeltoAIError::Kind::translationFailed, context,
                                               std::move(done)));
}

void PeltoAIAnnotationClient::cancel(const QUuid &captureID)
{
    // Sent without a handler, so no deadline is set and nothing waits; receive ignores any reply
    // to this id.
    send(PeltoAIMethod::cancel, text::uuidText(captureID), nullptr);
}

void PeltoAIAnnotationClient::send(PeltoAIMethod method, const QString &argument,
                                   ReplyHandler handler)
{
    // Ids only increase, so a late reply to an ended call cannot match a newer one.
    const std::uint64_t id = m_nextID++;
    const QByteArray message = PeltoAIServiceRequest{id, method, argument}.toJson();
    if (handler) {
        Pending &pending = m_pending[id];
        pending.handler = std::move(handler);
        // Each call with a handler gets its own deadline. If the id is still pending when it
        // fires, replyTimedOut fails the whole connection.
        pending.deadline = Scheduler::shared().after(m_setup.replySeconds, this,
                                                     [this, id] { replyTimedOut(id); });
    }
    // While connecting, messages wait in m_outbox and go out in order when the connection is
    // established. Only the disconnected state starts a connection, so calls made during
    // connecting do not restart it.
    if (m_state == State::connected && m_connection) {
        m_connection->send(message);
        return;
    }
    m_outbox.push_back(message);
    if (m_state == State::disconnected)
        connectNow();
}

void PeltoAIAnnotationClient::connectNow()
{
    // Clearing m_serviceStarted lets each connect cycle launch the service program at most once.
    m_state = State::connecting;
    m_serviceStarted = false;
    // One deadline covers all retries; it is cancelled on success or by fail().
    m_connectDeadline = Scheduler::shared().after(m_setup.connectSeconds, this, [this] {
        fail(tr("the service did not answer within %1 seconds").arg(m_setup.connectSeconds));
    });
    attemptConnection();
}

void PeltoAIAnnotationClient::attemptConnection()
{
    const QString path = socketPath();
    // An empty path means no socket location is available, so connecting cannot proceed.
    if (path.isEmpty()) {
        fail(tr("the private temporary folder is not usable"));
        return;
    }
    // Each attempt gets a fresh connection object; closed ones are deleted in connectionClosed.
    auto *connection = new PeltoAIConnection(new QLocalSocket, this);
    m_connection = connection;
    connect(connection, &PeltoAIConnection::connected, this,
            &PeltoAIAnnotationClient::connectionEstablished);
    connect(connection, &PeltoAIConnection::messageReceived, this,
            &PeltoAIAnnotationClient::receive);
    connect(connection, &PeltoAIConnection::closed, this,
            &PeltoAIAnnotationClient::connectionClosed);
    connection->socket()->connectToServer(path);
}

void PeltoAIAnnotationClient::connectionEstablished()
{
    // The peer's user is checked before any queued message is written, so requests reach only a
    // service running as the same user.
    if (!m_connection || !m_connection->peerIsOwnUser()) {
        fail(tr("the service runs as another user"));
        return;
    }
    m_state = State::connected;
    m_connectDeadline.cancel();
    for (const QByteArray &message : std::exchange(m_outbox, {}))
        m_connection->send(message);
}

void PeltoAIAnnotationClient::connectionClosed(const QString &reason)
{
    // Every closed connection is deleted, including stale ones from earlier attempts; only a close
    // of the current connection changes state.
    auto *closedConnection = qobject_cast<PeltoAIConnection *>(sender());
    if (closedConnection)
        closedConnection->deleteLater();
    if (closedConnection != m_connection)
        return;
    // Closing after the connection was established is an error. Closing while still connecting
    // only means nothing is listening yet.
    if (m_state != State::connecting) {
        fail(reason);
        return;
    }
    // Nothing answers yet: start the service once and try again until the connect time
    // runs out.
    m_connection = nullptr;
    if (!m_serviceStarted && !startService()) {
        fail(tr("the service program cannot be started"));
        return;
    }
    m_retry = Scheduler::shared().after(kRetrySeconds, this, [this] {
        // The state is checked again, because fail() or another attempt may have run during the
        // wait.
        if (m_state == State::connecting && !m_connection)
            attemptConnection();
    });
}

void PeltoAIAnnotationClient::receive(const QByteArray &message)
{
    const auto reply = PeltoAIServiceReply::fromJson(message);
    if (!reply) {
        fail(tr("a reply could not be read (%1)").arg(reply.error().message()));
        return;
    }
    const auto found = m_pending.find(reply->id);
    if (found == m_pending.end())
        return; // a reply to a call that has already ended
    // The handler is moved out and its entry erased before it runs, so a handler that sends again
    // or triggers fail() does not meet its own entry. A deadline that still fires later finds
    // nothing in replyTimedOut.
    ReplyHandler handler = std::move(found->second.handler);
    m_pending.erase(found);
    handler(*reply);
}

bool PeltoAIAnnotationClient::startService()
{
    m_serviceStarted = true;
    // An empty servicePath in Setup means the executable beside the application.
    const QString program =
        m_setup.servicePath.isEmpty()
            ? QCoreApplication::applicationDirPath() + u'/' + peltoAIEndpoint::executableName()
            : m_setup.servicePath;
    // An absolute path, never a search of PATH.
    if (!QFileInfo(program).isAbsolute())
        return false;
    // startDetached leaves the service running apart from this process and returns false when the
    // program cannot be launched.
    return QProcess::startDetached(program, {});
}

void PeltoAIAnnotationClient::fail(const QString &reason)
{
    DiagnosticLogger::log(QStringLiteral("AI service error: ") + reason);
    if (m_connection) {
        // Signals are disconnected before closing, so connectionClosed does not run for this
        // connection and call fail() a second time.
        m_connection->disconnect(this);
        m_connection->close(reason);
        m_connection->deleteLater();
    }
    m_connection = nullptr;
    m_state = State::disconnected;
    m_preparedDirectory.reset();
    m_outbox.clear();
    m_connectDeadline.cancel();
    m_retry.cancel();
    // Handlers may call again; they start from a clean state.
    auto pending = std::exchange(m_pending, {});
    // Each handler gets the generic unreachable error; the specific reason is only logged.
    for (auto &[id, call] : pending)
        call.handler(PeltoAIError::unreachableError());
}

void PeltoAIAnnotationClient::replyTimedOut(std::uint64_t id)
{
    // A deadline for a call that already got its reply, or that fail() cleared, does nothing.
    if (!m_pending.count(id))
        return;
    fail(tr("no reply within %1 seconds").arg(m_setup.replySeconds));
}

QString PeltoAIAnnotationClient::socketPath()
{
    // A socketPath in Setup overrides the endpoint's location. A missing endpoint path becomes an
    // empty string, which attemptConnection reports as a failure.
    if (!m_setup.socketPath.isEmpty())
        return m_setup.socketPath;
    const auto path = peltoAIEndpoint::socketPath();
    return path ? *path : QString();
}

} // namespace vintrel
