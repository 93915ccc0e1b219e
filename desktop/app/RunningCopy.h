#pragma once

// The one running copy of the program and a second start of it talk over a
// local socket beside the single-copy lock, in the user's own runtime
// folder: the second start hands over what it was started with and ends.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include "StartLine.h"

namespace kelvo::app {

// The socket in `lockFolder`, named after the lock.
QString RunningCopySocketPath(const QString& lockFolder);

// The running copy's end: a request each time a second start hands one over.
class CRunningCopyServer : public QObject {
    Q_OBJECT

public:
    explicit CRunningCopyServer(QObject* parent = nullptr);

    // Listens at `path`. Only the lock's holder calls it, so a socket file
    // found there was left by a copy that died, and goes.
    bool Listen(const QString& path);

signals:
    void StartRequested(const kelvo::app::StartRequest& request);

private:
    void OnNewConnection();

    QLocalServer m_server;
};

// The second start's end: hands `request` to the copy listening at `path`,
// waiting up to `timeoutMs` for it (a copy just started may hold the lock
// before it listens). False when no copy took it.
bool HandToRunningCopy(const QString& path, const StartRequest& request, int timeoutMs);

}  // namespace kelvo::app
