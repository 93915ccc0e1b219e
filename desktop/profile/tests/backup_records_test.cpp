// The profile's records of the backups the program wrote: a file as written
// is told from one with a byte changed (same size) or cut, a file without a
// record from both, and a new record replaces the old one of its file.
#include <gtest/gtest.h>
#include <kelvo/profile/BackupRecords.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

namespace kelvo::profile {
namespace {

class BackupRecordProfile : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_folder;
    QSettings m_profile{m_folder.filePath(QStringLiteral("profile.ini")), QSettings::IniFormat};
    const QDateTime m_written{QDate(2026, 12, 25), QTime(9, 30, 0), Qt::UTC};
};

TEST_F(BackupRecordProfile, AFileAsWrittenIsToldFromAChangedOne) {
    const QString path = Write(QStringLiteral("Mine.cvs"), "\x05\x00\x00\x00contacts");
    EXPECT_EQ(CheckBackup(m_profile, path).state, BackupState::Unrecorded);
    ASSERT_TRUE(RecordBackup(m_profile, path, m_written));
    const BackupCheck same = CheckBackup(m_profile, path);
    EXPECT_EQ(same.state, BackupState::AsWritten);
    EXPECT_EQ(same.written, m_written);

    struct Case {
        const char* name;
        QByteArray bytes;  // what the file holds afterwards; empty: it is gone
    };
    for (const Case& c :
         {Case{"one byte flipped", QByteArray("\x05\x00\x00\x00contactS", 12)},
          Case{"cut short", QByteArray("\x05\x00\x00\x00", 4)}, Case{"gone", QByteArray()}}) {
        SCOPED_TRACE(c.name);
        if (c.bytes.isEmpty())
            QFile::remove(path);
        else
            Write(QStringLiteral("Mine.cvs"), c.bytes);
        const BackupCheck changed = CheckBackup(m_profile, path);
        EXPECT_EQ(changed.state, BackupState::Changed);
        EXPECT_EQ(changed.written, m_written);
    }
}

TEST_F(BackupRecordProfile, TheDigestIsTheFilesSha256WhateverItsLength) {
    // Empty, short, exactly one read block, and a block and a few bytes.
    for (const qsizetype size :
         {qsizetype{0}, qsizetype{3}, qsizetype{1} << 20, (qsizetype{1} << 20) + 3}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype k = 0; k < size; ++k) bytes[k] = static_cast<char>(k * 7 + k / 251);
        const std::optional<BackupRecord> measured =
            MeasureBackup(Write(QStringLiteral("Sized.cvs"), bytes));
        ASSERT_TRUE(measured);
        EXPECT_EQ(measured->size, size);
        // Qt's own SHA-256 is another implementation of it.
        EXPECT_EQ(measured->sha256,
                  QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
}

TEST_F(BackupRecordProfile, ARecordLeftForTheNextSyncReachesTheFileWithIt) {
    const QString path = Write(QStringLiteral("Mine.cvs"), "contacts");
    const auto onDisk = [&] {
        QFile file(m_profile.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_TRUE(RecordBackup(m_profile, path, m_written, ProfileWrite::WithNextSync));
    // Another program reading the file finds no record before the sync...
    EXPECT_FALSE(onDisk().contains("Sha256"));
    // ...and the record as written after it.
    m_profile.sync();
    ASSERT_EQ(m_profile.status(), QSettings::NoError);
    EXPECT_TRUE(onDisk().contains("Sha256"));
    QSettings reread(m_profile.fileName(), QSettings::IniFormat);
    EXPECT_EQ(CheckBackup(reread, path).state, BackupState::AsWritten);
    EXPECT_EQ(CheckBackup(reread, path).written, m_written);
}

TEST_F(BackupRecordProfile, ANewRecordReplacesTheOldAndRecordsOfGoneFilesGo) {
    const QString path = Write(QStringLiteral("Mine.cvs"), "old");
    const QString other = Write(QStringLiteral("Other.cvs"), "other");
    ASSERT_TRUE(RecordBackup(m_profile, path, m_written));
    ASSERT_TRUE(RecordBackup(m_profile, other, m_written));
    Write(QStringLiteral("Mine.cvs"), "new bytes");
    const QDateTime later = m_written.addSecs(60);
    QFile::remove(other);
    Write(QStringLiteral("Other.cvs"), "a file of someone else's");
    ASSERT_TRUE(RecordBackup(m_profile, path, later));
    EXPECT_EQ(CheckBackup(m_profile, path).state, BackupState::AsWritten);
    EXPECT_EQ(CheckBackup(m_profile, path).written, later);
    // Other.cvs was still there when Mine.cvs was recorded again.
    EXPECT_EQ(CheckBackup(m_profile, other).state, BackupState::Changed);
    m_profile.beginGroup(QLatin1String(kBackupRecordSection));
    EXPECT_EQ(m_profile.value(QStringLiteral("Count")).toInt(), 2);
    EXPECT_EQ(m_profile.value(QStringLiteral("Sha2561")).toString().size(), 64);
    m_profile.endGroup();
}

// A record without its time (as a profile may hold from before) still
// vouches for its file; it is kept without one when another is recorded.
TEST_F(BackupRecordProfile, ARecordWithoutATimeStillReads) {
    const QString path = Write(QStringLiteral("Mine.cvs"), "as written");
    ASSERT_TRUE(RecordBackup(m_profile, path, m_written));
    m_profile.remove(QStringLiteral("BackupRecords/Written0"));
    EXPECT_EQ(CheckBackup(m_profile, path).state, BackupState::AsWritten);
    EXPECT_FALSE(CheckBackup(m_profile, path).written.isValid());

    ASSERT_TRUE(RecordBackup(m_profile, Write(QStringLiteral("Other.cvs"), "other"), m_written));
    Write(QStringLiteral("Mine.cvs"), "as written, then changed");
    EXPECT_EQ(CheckBackup(m_profile, path).state, BackupState::Changed);
    EXPECT_FALSE(m_profile.contains(QStringLiteral("BackupRecords/Written0")));
}

}  // namespace
}  // namespace kelvo::profile
