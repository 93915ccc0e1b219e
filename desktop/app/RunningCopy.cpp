/*
 * Carries a StartRequest from a second start of the program to the running copy over a local
 * socket. The sender keeps trying to connect until its deadline, writes the encoded request and
 * hangs up. The server gathers the bytes of a connection and decodes them after the disconnect,
 * because closing is what marks the end of a message. Both ends have to use the same path.
 */
#include "RunningCopy.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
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
}

bool CRunningCopyServer::Listen(const QString& path) {
    // On Unix a leftover socket file would make listen() fail with the address in use.
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

void CRunningCopyServer::OnNewConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // The second start writes its message and hangs up; the message is
        // read whole once it has.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
            *received += socket->readAll();
            // Aborting disconnects the socket, so finish still runs and releases it;
            // DecodeStartMessage then refuses the oversized bytes.
            if (received->size() > kMaxStartMessageSize) socket->abort();
        });
        const auto finish = [this, socket, received] {
            *received += socket->readAll();
            socket->deleteLater();
            if (const std::optional<StartRequest> request = DecodeStartMessage(*received))
                emit StartRequested(*request);
        };
        // A sender may have hung up before this slot ran. Its disconnected signal is then already
        // past, so finish is called directly.
        if (socket->state() == QLocalSocket::ConnectedState)
            connect(socket, &QLocalSocket::disconnected, this, finish);
        else
            finish();
    }
}

bool HandToRunningCopy(const QString& path, const StartRequest& request, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(kRetryMs);
    }
    socket.write(EncodeStartMessage(request));
    // One wait may cover just part of the message, so the loop runs until Qt's buffer is empty or
    // the shared deadline is over.
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() ||
            !socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    socket.disconnectFromServer();
    return true;
}

}  // namespace kelvo::app
