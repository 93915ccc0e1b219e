#include <gtest/gtest.h>
#include <kelvo/resources/CInstanceLock.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

TEST(InstanceLock, OneHolderAtATime) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<CInstanceLock> first;
    ASSERT_EQ(CInstanceLock::Acquire(QStringLiteral("KelvoAssistant_Tarvik"), first, dir.path()),
              CInstanceLock::Result::Acquired);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(QFileInfo(first->Path()).isFile());
    EXPECT_EQ(QFileInfo(first->Path()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);

    std::unique_ptr<CInstanceLock> second;
    EXPECT_EQ(CInstanceLock::Acquire(QStringLiteral("KelvoAssistant_Tarvik"), second, dir.path()),
              CInstanceLock::Result::AlreadyHeld);
    EXPECT_EQ(second, nullptr);

    // Another name is another lock.
    std::unique_ptr<CInstanceLock> other;
    EXPECT_EQ(
        CInstanceLock::Acquire(QStringLiteral("Tarvik_KelvoAssistant_Agent"), other, dir.path()),
        CInstanceLock::Result::Acquired);

    first.reset();
    EXPECT_EQ(CInstanceLock::Acquire(QStringLiteral("KelvoAssistant_Tarvik"), second, dir.path()),
              CInstanceLock::Result::Acquired);
}

TEST(InstanceLock, BadNamesAndFoldersFail) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<CInstanceLock> lock;
    for (const char* name : {"", "../escape", "a/b", ".hidden"})
        EXPECT_EQ(CInstanceLock::Acquire(QString::fromLatin1(name), lock, dir.path()),
                  CInstanceLock::Result::Failed)
            << name;
    EXPECT_EQ(CInstanceLock::Acquire(QStringLiteral("x"), lock,
                                     dir.filePath(QStringLiteral("missing/folder"))),
              CInstanceLock::Result::Failed);
    EXPECT_EQ(lock, nullptr);
}

}  // namespace
