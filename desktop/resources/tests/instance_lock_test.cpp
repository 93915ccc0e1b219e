/*
 * Checks that CInstanceLock lets one holder at a time own a name within a folder. Acquire returns
 * its outcome and hands the lock over through a unique_ptr; destroying that object gives the name
 * up. Each test passes a temporary folder of its own, so locks held elsewhere cannot disturb it.
 */
#include <gtest/gtest.h>
#include <kelvo/resources/CInstanceLock.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

TEST(InstanceLock, OneHolderAtATime) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<kelvo::resources::CInstanceLock> first;
    ASSERT_EQ(kelvo::resources::CInstanceLock::Acquire(QStringLiteral("KelvoAssistant_Tarvik"),
                                                       first, dir.path()),
              kelvo::resources::CInstanceLock::Result::Acquired);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(QFileInfo(first->Path()).isFile());
    // Users other than the owner and group may neither read nor write the lock file.
    EXPECT_EQ(QFileInfo(first->Path()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);

    std::unique_ptr<kelvo::resources::CInstanceLock> second;
    EXPECT_EQ(kelvo::resources::CInstanceLock::Acquire(QStringLiteral("KelvoAssistant_Tarvik"),
                                                       second, dir.path()),
              kelvo::resources::CInstanceLock::Result::AlreadyHeld);
    EXPECT_EQ(second, nullptr);

    // Another name is another lock.
    std::unique_ptr<kelvo::resources::CInstanceLock> other;
    EXPECT_EQ(kelvo::resources::CInstanceLock::Acquire(
                  QStringLiteral("Tarvik_KelvoAssistant_Agent"), other, dir.path()),
              kelvo::resources::CInstanceLock::Result::Acquired);

    // Destroying the holder must free the name, so the attempt refused above now succeeds.
    first.reset();
    EXPECT_EQ(kelvo::resources::CInstanceLock::Acquire(QStringLiteral("KelvoAssistant_Tarvik"),
                                                       second, dir.path()),
              kelvo::resources::CInstanceLock::Result::Acquired);
}

TEST(InstanceLock, BadNamesAndFoldersFail) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<kelvo::resources::CInstanceLock> lock;
    // Empty names, names with a slash and names with a leading dot are refused.
    for (const char* name : {"", "../escape", "a/b", ".hidden"})
        EXPECT_EQ(
            kelvo::resources::CInstanceLock::Acquire(QString::fromLatin1(name), lock, dir.path()),
            kelvo::resources::CInstanceLock::Result::Failed)
            << name;
    // The name is acceptable here; the missing folder alone causes the failure.
    EXPECT_EQ(kelvo::resources::CInstanceLock::Acquire(
                  QStringLiteral("x"), lock, dir.filePath(QStringLiteral("missing/folder"))),
              kelvo::resources::CInstanceLock::Result::Failed);
    EXPECT_EQ(lock, nullptr);
}

}  // namespace
