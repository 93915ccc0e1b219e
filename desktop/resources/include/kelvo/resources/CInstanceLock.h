#pragma once

// A named, per-user lock that the system releases when its holder dies: the
// stand-in for a named mutex that keeps a program to one running copy.

#include <QString>
#include <memory>

namespace kelvo::resources {

class CInstanceLock {
public:
    enum class Result { Acquired, AlreadyHeld, Failed };

    // Takes the lock "name" in the user's runtime folder (or in folder when
    // given). Acquired: lock holds the lock until it is destroyed.
    static Result Acquire(const QString& name, std::unique_ptr<CInstanceLock>& lock,
                          const QString& folder = QString());

    // The per-user folder that holds the lock files.
    static QString DefaultFolder();

    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    const QString& Path() const { return m_path; }

private:
    CInstanceLock(int fd, QString path);
    int m_fd;
    QString m_path;
};

}  // namespace kelvo::resources
