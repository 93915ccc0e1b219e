/*
 * Looks up resources built into the program by type name and number, and compares their bytes with
 * the files they were made from. The paths of those files come in as build-time macros. An absent
 * resource is reported as empty data by LoadResourceData and as false by HasResource.
 */
#include <gtest/gtest.h>
#include <kelvo/resources/ResourceData.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ResourceData, AgentImageIsTheAgentsBuild) {
    const QByteArray image = kelvo::resources::LoadResourceData(kelvo::resources::kResourceTypeExe,
                                                                kelvo::resources::kAgentImageId);
    // FileBytes gives an empty array when a file cannot be opened, so without this check two empty
    // arrays could compare equal below.
    ASSERT_FALSE(image.isEmpty());
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // of ELF is one.
    EXPECT_EQ(image.left(4), QByteArray("\x7f"
                                        "ELF"));
    EXPECT_EQ(image, FileBytes(QStringLiteral(KELVO_AGENT_IMAGE)));
    // Without its symbols, and so no larger than the agent's build.
    EXPECT_LE(image.size(), QFileInfo(QStringLiteral(KELVO_AGENT_PATH)).size());
    EXPECT_TRUE(kelvo::resources::HasResource(
        u"exe", kelvo::resources::kAgentImageId));  // types compare without case
}

TEST(ResourceData, PackagesAreTheCommittedFiles) {
    const QString list = QStringLiteral(KELVO_PACKAGE_FILES);
    const QStringList files = list.split(u',', Qt::SkipEmptyParts);
    if (files.isEmpty()) GTEST_SKIP() << "no provisioning packages committed yet";
    static const QRegularExpression id(QStringLiteral("(\\d+)"));
    for (const QString& file : files) {
        // The first run of digits in the file's base name is the package number.
        const int packageId = id.match(QFileInfo(file).completeBaseName()).captured(1).toInt();
        EXPECT_EQ(kelvo::resources::LoadResourceData(kelvo::resources::kResourceTypeCpf, packageId),
                  FileBytes(file))
            << file.toStdString();
    }
}

TEST(ResourceData, AbsentResourcesAreEmpty) {
    EXPECT_TRUE(kelvo::resources::LoadResourceData(kelvo::resources::kResourceTypeCpf, 1762)
                    .isEmpty());  // TIM has no package
    EXPECT_FALSE(kelvo::resources::HasResource(kelvo::resources::kResourceTypeCpf, 1762));
    EXPECT_TRUE(kelvo::resources::LoadResourceData(u"NOSUCHTYPE", 230).isEmpty());
    EXPECT_TRUE(
        kelvo::resources::LoadResourceData(kelvo::resources::kResourceTypeExe, 231).isEmpty());
    // A type is a name and not a path: neither dots nor a slash may lead to another resource, so
    // BITMAP/207 is not found although bitmap 207 exists.
    EXPECT_TRUE(kelvo::resources::LoadResourceData(u"../STRINGS", 0).isEmpty());
    EXPECT_TRUE(kelvo::resources::LoadResourceData(u"STRINGS/program", 0).isEmpty());
    EXPECT_FALSE(kelvo::resources::HasResource(u"BITMAP/207", 0));
    EXPECT_TRUE(kelvo::resources::LoadResourceData(u"", 0).isEmpty());
}

TEST(ResourceData, BitmapsByTypeAndNumber) {
    EXPECT_TRUE(kelvo::resources::HasResource(kelvo::resources::kResourceTypeBitmap, 207));
    EXPECT_FALSE(kelvo::resources::HasResource(kelvo::resources::kResourceTypeBitmap, 203));
}

}  // namespace
