// The state a progress dialog shares with its worker: hand-overs reach the
// relay until it is detached and nothing afterwards; the end of the job is
// seen by the window side.

#include <gtest/gtest.h>
#include <kelvo/base/dialog_result.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <thread>

#include "ProgressChannel.h"

namespace kelvo::app {
namespace {

class ProgressChannelTest : public ::testing::Test {
protected:
    ProgressRelay relay;
    QSignalSpy bars{&relay, &ProgressRelay::BarPosHanded};
    QSignalSpy ends{&relay, &ProgressRelay::EndRequested};
    ProgressChannel channel{link::JobInputs{link::JobMode::Restore, u"", "/tmp/r.cvs", true, true},
                            &relay};
};

TEST_F(ProgressChannelTest, HandsOverFromAnotherThreadUntilDetached) {
    std::thread worker([this] {
        channel.SetBarPos(25);
        channel.EndDialog(kelvo::base::IDOK);
    });
    worker.join();
    ASSERT_EQ(bars.count(), 1);
    EXPECT_EQ(bars.at(0).at(0).toInt(), 25);
    ASSERT_EQ(ends.count(), 1);
    EXPECT_EQ(ends.at(0).at(0).toInt(), kelvo::base::IDOK);

    channel.Detach();
    std::thread late([this] {
        channel.SetBarPos(90);
        channel.EndDialog(kelvo::base::IDCANCEL);
    });
    late.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(bars.count(), 1);
    EXPECT_EQ(ends.count(), 1);
}

TEST_F(ProgressChannelTest, FinishIsSeenByTheWaitingSide) {
    EXPECT_FALSE(channel.IsFinished());
    EXPECT_FALSE(channel.WaitFinished(std::chrono::milliseconds(1)));
    std::thread worker([this] { channel.MarkFinished(); });
    EXPECT_TRUE(channel.WaitFinished(std::chrono::minutes(1)));
    worker.join();
    EXPECT_TRUE(channel.IsFinished());
}

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
