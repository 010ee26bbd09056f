#pragma once

#include "Foundation/InstanceProtocol.h"
#include "Foundation/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QFileSystemWatcher;
class QLocalServer;

namespace vintrel {

class InstanceLock;

// Why this launch could neither become the running instance nor hand its message over.
// Compared by kind.
struct SingleInstanceError {
    enum class Kind {
        noFolder,     // the private runtime folder is missing or not ours
        listenFailed, // the socket could not be opened
        notDelivered, // the running instance did not take the message in time
        tooLong,      // the message is longer than a running instance takes
    };
    Kind kind;
    QString detail;
    qint64 processId = 0; // notDelivered: the process that holds the instance, when known
    QString message() const;
    friend bool operator==(const SingleInstanceError &a, const SingleInstanceError &b)
    {
        return a.kind == b.kind;
    }
};

// One running program per user and X display. The first launch wins a lock file in the private
// runtime folder and listens on a local socket beside it; a later launch finds the lock held,
// hands its message to the socket and ends. The lock lasts exactly as long as the process
// that won it: no child of it ever holds it, so a child that lives on cannot keep later
// launches out. Lock and socket are opened close-on-exec. The socket accepts only peers of
// our own user and messages of at most maxMessageBytes. A socket left behind by a program
// that died is replaced, and a socket removed or replaced while we run is made again at once
// (once its folder is back, when the folder itself went).
// GUI thread.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr int maxMessageBytes = int(instanceProtocol::maxMessageBytes);

    ~SingleInstance() override;

    // Tries to become the running instance for `key` (the display, say). Null result with no
    // error means another instance runs: use send(). `folder` is empty for the private
    // runtime folder.
    static Result<std::unique_ptr<SingleInstance>, SingleInstanceError>
    elect(const QString &key, const QString &folder = {});
    // Whether the instance for `key` is held now, by another process or an earlier elect() of
    // this one. Needs no application object, so a later launch can hand its message over
    // without starting a GUI.
    static bool isHeldElsewhere(const QString &key, const QString &folder = {});
    // Hands `message` to the running instance for `key` and waits until it has taken it, for up
    // to `timeoutSeconds`; by default as long as instanceProtocol::handOverTimeout() gives
    // the holder, so a launch racing the first one's start waits for that start. A message
    // over maxMessageBytes is refused before connecting; when the instance does not answer,
    // the error names the process that holds it.
    static Result<Done, SingleInstanceError> send(const QString &key, const QByteArray &message,
                                                  std::optional<double> timeoutSeconds = {},
                                                  const QString &folder = {});

    QString socketPath() const;

signals:
    // A message from a later launch, whole and of our own user.
    void messageReceived(const QByteArray &message);

private:
    SingleInstance(std::unique_ptr<InstanceLock> lock, std::unique_ptr<QLocalServer> server,
                   QString socketPath);
    void accept();
    // Listens again when the socket file is no longer the one we bound.
    void checkSocket();

    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    const QString m_socketPath;
    quint64 m_socketInode = 0; // of the file we bound; 0 when not listening
    std::unique_ptr<QFileSystemWatcher> m_folderWatch;
    quint64 m_folderInode = 0; // of the socket's folder as watched
    bool m_folderGone = false; // the socket's folder was missing when last looked at
};

} // namespace vintrel
