#include <fcntl.h>
#include <kelvo/resources/CInstanceLock.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>

namespace kelvo::resources {

QString CInstanceLock::DefaultFolder() {
    // $XDG_RUNTIME_DIR (or Qt's private per-user fallback, mode 0700).
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

CInstanceLock::Result CInstanceLock::Acquire(const QString& name,
                                             std::unique_ptr<CInstanceLock>& lock,
                                             const QString& folder) {
    lock.reset();
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.')) return Result::Failed;
    const QString dir = folder.isEmpty() ? DefaultFolder() : folder;
    if (dir.isEmpty()) return Result::Failed;
    const QString path = QDir(dir).filePath(name + QStringLiteral(".lock"));

    // The kernel drops an flock when its holder's last descriptor closes,
    // so a crashed holder never leaves a stale lock behind.
    const QByteArray nativePath = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(nativePath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Result::Failed;

    int rc = -1;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::AlreadyHeld : Result::Failed;
    }
    lock.reset(new CInstanceLock(fd, path));
    return Result::Acquired;
}

CInstanceLock::CInstanceLock(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

CInstanceLock::~CInstanceLock() {
    // The file stays: removing it would let a third copy lock a fresh file
    // while a second one still holds the old, unlinked one.
    ::close(m_fd);
}

}  // namespace kelvo::resources
