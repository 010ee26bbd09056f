#include "Platform/SingleInstance.h"

#include "Foundation/DiagnosticLogger.h"
#include "Foundation/Files.h"
#include "Foundation/InstanceProtocol.h"
#include "Platform/InstanceLock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vintrel {

namespace {

constexpr int readTimeoutMs = 2000;

// The lock and socket files of `key`'s instance in `folder` (empty: the private runtime
// folder), without their extensions, named by the rule the launcher follows too; noFolder when
// the folder cannot be used or a socket there could not be reached by its path.
Result<QString, SingleInstanceError> instanceBase(const QString &key, const QString &folder)
{
    QString dir = folder;
    if (dir.isEmpty()) {
        auto found = files::privateTemporaryFolder();
        if (!found)
            return SingleInstanceError{SingleInstanceError::Kind::noFolder,
                                       found.error().message()};
        dir = found.value();
    }
    const QString base = QString::fromStdString(instanceProtocol::fileBase(key.toStdString()));
    const auto socket = files::localSocketPath(dir, base + QStringLiteral(".socket"));
    if (!socket)
        return SingleInstanceError{SingleInstanceError::Kind::noFolder, socket.error().message()};
    return QDir(dir).filePath(base);
}

// The inode of the file of `type` (a socket unless told) at `path`; 0 when there is none.
quint64 inodeOf(const QString &path, mode_t type = S_IFSOCK)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 ||
        (status.st_mode & S_IFMT) != type)
        return 0;
    return quint64(status.st_ino);
}

bool peerIsOurUser(QLocalSocket &socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

QString SingleInstanceError::message() const
{
    switch (kind) {
    case Kind::noFolder:
        return QCoreApplication::translate("SingleInstanceError",
                                           "Vintrel's private runtime folder cannot be used: %1")
            .arg(detail);
    case Kind::listenFailed:
        return QCoreApplication::translate("SingleInstanceError",
                                           "Vintrel could not open its local socket: %1")
            .arg(detail);
    case Kind::notDelivered:
        if (processId > 0)
            return QCoreApplication::translate(
                       "SingleInstanceError",
                       "The running Vintrel (process %1) did not answer: %2. "
                       "End that process and start Vintrel again.")
                .arg(processId)
                .arg(detail);
        return QCoreApplication::translate("SingleInstanceError",
                                           "The running Vintrel did not answer: %1")
            .arg(detail);
    case Kind::tooLong:
        return QCoreApplication::translate(
                   "SingleInstanceError",
                   "The request is too long to hand to the running Vintrel (at most %1 KiB).")
            .arg(SingleInstance::maxMessageBytes / 1024);
    }
    return detail;
}

SingleInstance::SingleInstance(std::unique_ptr<InstanceLock> lock,
                               std::unique_ptr<QLocalServer> server, QString socketPath)
    : m_lock(std::move(lock)), m_server(std::move(server)), m_socketPath(std::move(socketPath)),
      m_socketInode(inodeOf(m_socketPath)), m_folderWatch(std::make_unique<QFileSystemWatcher>())
{
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    // A cleaner of the runtime folder may remove the socket while we run; later launches
    // could then never reach us. The folder above is watched too: a watch ends when its folder
    // is moved or removed, and only the folder above tells when it is back.
    m_folderWatch->addPath(QFileInfo(QFileInfo(m_socketPath).absolutePath()).absolutePath());
    connect(m_folderWatch.get(), &QFileSystemWatcher::directoryChanged, this,
            &SingleInstance::checkSocket);
    // Removed before the watch began, it would be missed.
    checkSocket();
}

void SingleInstance::checkSocket()
{
    const QString folder = QFileInfo(m_socketPath).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        // Moved away or not yet back: the socket we bound may come back with it, and a socket
        // cannot be made where there is no folder. Its return is seen in the folder above.
        if (!m_folderGone)
            DiagnosticLogger::log(QStringLiteral("The folder %1 of the socket is gone; the socket "
                                                 "is looked for again once the folder is back")
                                      .arg(folder));
        m_folderGone = true;
        return;
    }
    m_folderGone = false;
    // The folder now at the path may not be the one watched (a watch follows its folder when
    // that moves, and ends when that goes).
    const quint64 folderInode = inodeOf(folder, S_IFDIR);
    if (folderInode != m_folderInode || !m_folderWatch->directories().contains(folder)) {
        m_folderWatch->removePath(folder);
        m_folderWatch->addPath(folder);
        m_folderInode = folderInode;
    }
    if (m_socketInode != 0 && inodeOf(m_socketPath) == m_socketInode)
        return;
    // We hold the lock, so whatever is at the path now is not another instance's.
    m_server->close();
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        m_socketInode = 0;
        DiagnosticLogger::log(QStringLiteral("The socket %1 was removed and could not be made "
                                             "again: %2")
                                  .arg(m_socketPath, m_server->errorString()));
        return;
    }
    m_socketInode = inodeOf(m_socketPath);
    DiagnosticLogger::log(
        QStringLiteral("The socket %1 was removed; it is made again").arg(m_socketPath));
}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        const QString path = m_server->fullServerName();
        m_server->close();
        QLocalServer::removeServer(path);
    }
}

QString SingleInstance::socketPath() const
{
    return m_server ? m_server->fullServerName() : QString();
}

Result<std::unique_ptr<SingleInstance>, SingleInstanceError>
SingleInstance::elect(const QString &key, const QString &folder)
{
    const auto found = instanceBase(key, folder);
    if (!found)
        return found.error();
    const QString &base = found.value();
    bool failed = false;
    auto lock = InstanceLock::tryAcquire(base + QStringLiteral(".lock"), &failed);
    if (!lock) {
        if (!failed)
            return std::unique_ptr<SingleInstance>();
        return SingleInstanceError{
            SingleInstanceError::Kind::noFolder,
            QCoreApplication::translate("SingleInstanceError", "the lock file %1 cannot be written")
                .arg(base + QStringLiteral(".lock"))};
    }
    const QString socketPath = base + QStringLiteral(".socket");
    // We hold the lock, so a socket there belongs to a program that is gone.
    QLocalServer::removeServer(socketPath);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath))
        return SingleInstanceError{SingleInstanceError::Kind::listenFailed, server->errorString()};
    return std::unique_ptr<SingleInstance>(
        new SingleInstance(std::move(lock), std::move(server), socketPath));
}

bool SingleInstance::isHeldElsewhere(const QString &key, const QString &folder)
{
    const auto base = instanceBase(key, folder);
    if (!base)
        return false;
    return InstanceLock::holder(base.value() + QStringLiteral(".lock")).has_value();
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (!peerIsOurUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A message is a 4-byte big-endian length and that many bytes. A peer that sends less
        // within the timeout, or announces too much, is dropped.
        auto buffer = std::make_shared<QByteArray>();
        auto drop = [socket] {
            socket->abort();
            socket->deleteLater();
        };
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, drop);
        timer->start(readTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, timer, drop] {
            buffer->append(socket->readAll());
            if (buffer->size() < 4)
                return;
            const quint32 length = qFromBigEndian<quint32>(buffer->constData());
            if (length > quint32(maxMessageBytes) || buffer->size() > 4 + qsizetype(length)) {
                timer->stop();
                drop();
                return;
            }
            if (buffer->size() < 4 + qsizetype(length))
                return;
            const QByteArray message = buffer->mid(4);
            buffer->clear();
            timer->stop();
            socket->write(&instanceProtocol::taken, 1);
            socket->flush();
            socket->disconnectFromServer();
            socket->deleteLater();
            emit messageReceived(message);
        });
    }
}

Result<Done, SingleInstanceError> SingleInstance::send(const QString &key,
                                                       const QByteArray &message,
                                                       std::optional<double> timeoutSeconds,
                                                       const QString &folder)
{
    if (message.size() > maxMessageBytes)
        return SingleInstanceError{SingleInstanceError::Kind::tooLong, {}};
    const auto found = instanceBase(key, folder);
    if (!found)
        return found.error();
    const QString &base = found.value();
    const QString socketPath = base + QStringLiteral(".socket");
    const QString lockPath = base + QStringLiteral(".lock");
    const qint64 timeoutMs = timeoutSeconds
                                 ? qint64(*timeoutSeconds * 1000)
                                 : qint64(instanceProtocol::handOverTimeout(
                                              long(InstanceLock::holder(lockPath).value_or(0)))
                                              .count());
    QDeadlineTimer deadline(timeoutMs);
    QString lastError = QCoreApplication::translate("SingleInstanceError", "no answer");
    // The running instance may be starting still: its socket appears shortly after its lock.
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            const auto prefix = instanceProtocol::lengthPrefix(quint32(message.size()));
            QByteArray frame(prefix.data(), qsizetype(prefix.size()));
            frame += message;
            socket.write(frame);
            while (socket.bytesToWrite() > 0 &&
                   socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
                ;
            if (socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))) &&
                socket.read(1) == QByteArray(&instanceProtocol::taken, 1))
                return Done{};
            lastError = socket.errorString();
        } else {
            lastError = socket.errorString();
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    // Name the process that keeps the instance, so the user knows what to end.
    return SingleInstanceError{SingleInstanceError::Kind::notDelivered, lastError,
                               InstanceLock::holder(lockPath).value_or(0)};
}

} // namespace vintrel
