/*
 * Carries a start request from a second start to the running copy over a local socket. The sender
 * retries until it connects, writes one encoded message and hangs up; the server gathers the bytes
 * per connection and decodes them when the connection ends. OnNewConnection, the idle timers and
 * the socket signals all lead to EndConnection, which takes the entry out of m_open and emits
 * StartRequested if the message decodes. A timer set going by Listen reopens the server when it
 * has stopped.
 */
#include "RunningCopy.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <algorithm>
#include <memory>

#include "CDesktopApp.h"
#include "StartMessage.h"

namespace kelvo::app {

namespace {

constexpr int kRetryMs = 50;

}  // namespace

QString RunningCopySocketPath(const QString& lockFolder) {
    return QDir(lockFolder)
        .filePath(QString::fromLatin1(kInstanceMutexName) + QStringLiteral(".sock"));
}

CRunningCopyServer::CRunningCopyServer(QObject* parent) : QObject(parent) {
    // The runtime folder is the user's alone already; the socket says so too.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &CRunningCopyServer::OnNewConnection);
    m_listenCheck.setInterval(kListenCheckMs);
    connect(&m_listenCheck, &QTimer::timeout, this, &CRunningCopyServer::ListenAgainIfLost);
}

bool CRunningCopyServer::Listen(const QString& path) {
    // Path and timer are set before the first attempt, so even when this returns false,
    // ListenAgainIfLost tries again each second.
    m_strPath = path;
    m_listenCheck.start();
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

void CRunningCopyServer::ListenAgainIfLost() {
    // A server that could not take a connection (no file left for it) stops
    // listening for good; a new socket in its place lets later starts in.
    if (m_server.isListening() || m_strPath.isEmpty()) return;
    m_server.close();
    QLocalServer::removeServer(m_strPath);
    m_server.listen(m_strPath);
}

void CRunningCopyServer::OnNewConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // Room is made before the new entry goes in: with 16 open, the front one ends, 15 stay and
        // the push makes 16 again.
        if (m_open.size() >= static_cast<std::size_t>(kMaxOpenConnections))
            EndConnection(m_open.front().socket);
        m_open.push_back({socket, {}, false});
        // The second start writes its message and hangs up; the message is
        // read whole once it has. One that stays silent is let go.
        auto* idle = new QTimer(socket);
        // The timer is the socket's child and goes with it. Each readyRead starts it anew, so the
        // limit is on silence, not on the whole connection.
        idle->setSingleShot(true);
        idle->start(kIdleConnectionMs);
        connect(idle, &QTimer::timeout, this, [this, socket] { EndConnection(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
            for (Connection& open : m_open) {
                if (open.socket != socket) continue;
                open.received += socket->readAll();
                if (open.received.size() > kMaxStartMessageSize) {
                    open.tooLong = true;
                    EndConnection(socket);
                    return;
                }
                idle->start(kIdleConnectionMs);
                return;
            }
        });
        connect(socket, &QLocalSocket::disconnected, this,
                [this, socket] { EndConnection(socket); });
        // A sender may have hung up before the signals above were connected; its message is then
        // taken here.
        if (socket->state() != QLocalSocket::ConnectedState) EndConnection(socket);
    }
    ListenAgainIfLost();
}

void CRunningCopyServer::EndConnection(QLocalSocket* socket) {
    const auto it = std::find_if(m_open.begin(), m_open.end(), [socket](const Connection& open) {
        return open.socket == socket;
    });
    if (it == m_open.end()) return;  // ended already
    Connection ended = std::move(*it);
    // The entry goes first, so a repeated call for this socket finds nothing and returns.
    m_open.erase(it);
    if (!ended.tooLong) ended.received += socket->readAll();
    // Cut off before abort(), whose disconnected signal would call back in here. Deletion waits
    // for the event loop, since this may be running inside a signal of the socket or of its child
    // timer.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (ended.tooLong) return;
    if (const std::optional<StartRequest> request = DecodeStartMessage(ended.received))
        emit StartRequested(*request);
}

bool HandToRunningCopy(const QString& path, const StartRequest& request, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
        // Looked at after a failed try, so one attempt is made even with a timeout of 0.
        if (deadline.hasExpired()) return false;
        QThread::msleep(kRetryMs);
    }
    socket.write(EncodeStartMessage(request));
    // write() may only queue the bytes, and no event loop runs here; these waits send them before
    // the hang-up. One deadline covers connecting and writing.
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() ||
            !socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    socket.disconnectFromServer();
    return true;
}

}  // namespace kelvo::app
