#pragma once

#include "AIContract/PeltoAIFrame.h"

#include <QObject>
#include <QString>

class QLocalSocket;

namespace vintrel {

// One connection between the program and the AI annotation service, either end: frames out,
// whole messages in. It closes itself on a frame over the size limit and when the socket
// fails, and reports `closed` exactly once, whatever the cause. With an unsent limit it takes
// no further message in while that much of what it sent waits for the peer to read, so a peer
// that sends without reading cannot make it buffer without bound. Lives on one thread.
class PeltoAIConnection : public QObject {
    Q_OBJECT
public:
    // Takes over `socket`, connected or still connecting.
    explicit PeltoAIConnection(QLocalSocket *socket, QObject *parent = nullptr);
    ~PeltoAIConnection() override;

    // Whether the process at the other end runs as this process's user, as the kernel tells
    // it (SO_PEERCRED). False while not connected or when the kernel cannot tell.
    bool peerIsOwnUser() const;
    bool isOpen() const { return !m_closed; }
    // Sends one message; dropped once closed. A message over the frame limit closes the
    // connection instead.
    void send(const QByteArray &message);
    // Closes the connection and reports `closed` with `reason` unless it was closed already.
    void close(const QString &reason);

    // Holds incoming messages back while at least `bytes` sent are unread by the peer, and
    // reads at most that much ahead from the socket; 0, the default, holds nothing back.
    void setUnsentLimit(qint64 bytes);
    // Takes no further message in while held, whatever the unsent limit says; messages that
    // arrived meanwhile go on once released.
    void holdIncoming(bool hold);
    // Bytes sent that the peer has not taken yet.
    qint64 unsentBytes() const;
    // Whether part of a message has arrived and the rest not yet.
    bool isReceiving() const;
    // Messages handed out by `messageReceived` and taken by `send` so far.
    quint64 receivedCount() const { return m_received; }
    quint64 sentCount() const { return m_sent; }

    QLocalSocket *socket() const { return m_socket; }

signals:
    void connected();
    void messageReceived(const QByteArray &message);
    void closed(const QString &reason);
    // Everything sent has been taken by the peer.
    void allSent();

private:
    void readAvailable();

    bool isHeldBack() const;
    void written();

    QLocalSocket *m_socket;
    peltoai::FrameReader m_reader;
    bool m_closed = false;
    qint64 m_unsentLimit = 0;
    bool m_holdIncoming = false;
    quint64 m_received = 0;
    quint64 m_sent = 0;
};

} // namespace vintrel
