#pragma once

#include "AIContract/PeltoAIFrame.h"

#include <QObject>
#include <QString>

class QLocalSocket;

namespace vintrel {

// One connection between the program and the AI annotation service, either end: frames out,
// whole messages in. It closes itself on a frame over the size limit and when the socket
// fails, and reports `closed` exactly once, whatever the cause. Lives on one thread.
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

    QLocalSocket *socket() const { return m_socket; }

signals:
    void connected();
    void messageReceived(const QByteArray &message);
    void closed(const QString &reason);

private:
    void readAvailable();

    QLocalSocket *m_socket;
    peltoai::FrameReader m_reader;
    bool m_closed = false;
};

} // namespace vintrel
