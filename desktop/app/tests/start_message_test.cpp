// What a second start hands the running copy survives the trip whatever the
// file is called, and nothing else is taken for a request.

#include <gtest/gtest.h>

#include "StartMessage.h"

namespace kelvo::app {
namespace {

TEST(StartMessage, EveryFileNameComesBackAsItWas) {
    for (const QString& file :
         {QString(), QStringLiteral("/home/me/Müller.cvs"), QStringLiteral("/tmp/two\nlines.cvs"),
          QStringLiteral("/tmp/100% sure %41.cvs"), QStringLiteral("/tmp/ space .cvs")}) {
        const QByteArray message = EncodeStartMessage(StartRequest{file});
        const std::optional<StartRequest> back = DecodeStartMessage(message);
        ASSERT_TRUE(back.has_value()) << message.toStdString();
        EXPECT_EQ(back->file, file);
    }
    EXPECT_EQ(EncodeStartMessage(StartRequest{}), QByteArray("KelvoAssistant show\n"));
}

TEST(StartMessage, AnythingButAWholeRequestIsRefused) {
    const QByteArray tooLong =
        "KelvoAssistant show\nfile /" + QByteArray(kMaxStartMessageSize, 'a') + ".cvs\n";
    for (const QByteArray& message : {
             QByteArray(),
             QByteArray("KelvoAssistant show"),                      // cut short
             QByteArray("KelvoAssistant sho\n"),                     // another word
             QByteArray("GET / HTTP/1.0\n"),                         // another program
             QByteArray("KelvoAssistant show\nfile \n"),             // an empty file
             QByteArray("KelvoAssistant show\nfile /a%00b\n"),       // a NUL in the name
             QByteArray("KelvoAssistant show\nname /x.cvs\n"),       // an unknown field
             QByteArray("KelvoAssistant show\nfile /a\nfile /b\n"),  // more than one file
             tooLong,
         })
        EXPECT_FALSE(DecodeStartMessage(message).has_value()) << message.left(60).toStdString();
}

}  // namespace
}  // namespace kelvo::app
