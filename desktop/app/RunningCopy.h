#pragma once

// The one running copy of the program and a second start of it talk over a
// local socket beside the single-copy lock, in the user's own runtime
// folder: the second start hands over what it was started with and ends.

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTimer>
#include <list>

#include "StartLine.h"

namespace kelvo::app {

// The socket in `lockFolder`, named after the lock.
QString RunningCopySocketPath(const QString& lockFolder);

// The running copy's end: a request each time a second start hands one over.
// A second start writes its request and hangs up within moments: a
// connection that says nothing for kIdleConnectionMs is closed, and past
// kMaxOpenConnections at once the oldest is closed (what it sent taken
// first), so that idle connections never use up the program's files or
// memory. Should the socket stop listening (the system refused a
// connection it could not take), it is made again.
inline constexpr int kIdleConnectionMs = 1500;
inline constexpr int kMaxOpenConnections = 16;
inline constexpr int kListenCheckMs = 1000;

class CRunningCopyServer : public QObject {
    Q_OBJECT

public:
    explicit CRunningCopyServer(QObject* parent = nullptr);

    // Listens at `path`, and keeps listening there. Only the lock's holder
    // calls it, so a socket file found there was left by a copy that died,
    // and goes.
    bool Listen(const QString& path);

    // Connections open now, for tests.
    int OpenConnections() const { return static_cast<int>(m_open.size()); }

signals:
    void StartRequested(const kelvo::app::StartRequest& request);

private:
    struct Connection {
        QLocalSocket* socket = nullptr;
        QByteArray received;
        bool tooLong = false;
    };

    void OnNewConnection();
    void ListenAgainIfLost();
    // Takes what the connection sent, closes it and hands on a whole request.
    void EndConnection(QLocalSocket* socket);

    QLocalServer m_server;
    QTimer m_listenCheck;
    QString m_strPath;
    std::list<Connection> m_open;  // oldest first
};

// The second start's end: hands `request` to the copy listening at `path`,
// waiting up to `timeoutMs` for it (a copy just started may hold the lock
// before it listens). False when no copy took it.
bool HandToRunningCopy(const QString& path, const StartRequest& request, int timeoutMs);

}  // namespace kelvo::app
