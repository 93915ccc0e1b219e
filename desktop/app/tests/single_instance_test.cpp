// The real program started twice: the second copy ends by itself while the
// first runs on, and a first copy that dies leaves no lock behind.

#include <gtest/gtest.h>
#include <kelvo/resources/CInstanceLock.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "CDesktopApp.h"

namespace {

// Generous limits so that a loaded machine never fails the test; nothing
// here measures how fast the program is.
constexpr int kPatienceMs = 30000;

class TwoStarts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runtimeDir.isValid()); }
    void TearDown() override {
        for (QProcess* process : {&m_first, &m_second, &m_third}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(kPatienceMs);
            }
        }
    }

    void Start(QProcess& process) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(KELVO_ASSISTANT_PATH), {});
        ASSERT_TRUE(process.waitForStarted(kPatienceMs));
    }

    kelvo::resources::CInstanceLock::Result Probe() {
        std::unique_ptr<kelvo::resources::CInstanceLock> probe;
        return kelvo::resources::CInstanceLock::Acquire(
            QString::fromLatin1(kelvo::app::kInstanceMutexName), probe, m_runtimeDir.path());
    }

    // Waits until some copy holds the lock; false when the process ended first.
    bool WaitUntilLocked(QProcess& holder) {
        const QDeadlineTimer deadline(kPatienceMs);
        while (!deadline.hasExpired()) {
            if (Probe() == kelvo::resources::CInstanceLock::Result::AlreadyHeld) return true;
            if (holder.state() == QProcess::NotRunning) return false;
            QThread::msleep(20);
        }
        return false;
    }

    QTemporaryDir m_runtimeDir;
    QProcess m_first;
    QProcess m_second;
    QProcess m_third;
};

TEST_F(TwoStarts, SecondCopyEndsAtOnceAndTheFirstRunsOn) {
    Start(m_first);
    ASSERT_TRUE(WaitUntilLocked(m_first)) << "the first copy never took the lock";

    Start(m_second);
    ASSERT_TRUE(m_second.waitForFinished(kPatienceMs)) << "the second copy did not end by itself";
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_EQ(m_first.state(), QProcess::Running);
    EXPECT_EQ(Probe(), kelvo::resources::CInstanceLock::Result::AlreadyHeld);
}

TEST_F(TwoStarts, LockDiesWithItsHolder) {
    Start(m_first);
    ASSERT_TRUE(WaitUntilLocked(m_first));
    m_first.kill();  // no clean exit: the system must release the lock
    ASSERT_TRUE(m_first.waitForFinished(kPatienceMs));
    EXPECT_EQ(Probe(), kelvo::resources::CInstanceLock::Result::Acquired);

    // A new start after the crash runs normally.
    Start(m_third);
    ASSERT_TRUE(WaitUntilLocked(m_third));
    EXPECT_EQ(m_third.state(), QProcess::Running);
}

}  // namespace
