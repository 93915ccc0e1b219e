// main() of every session: a home of its own, offscreen windows, the test
// process as the reaper of the handheld's orphaned device processes, and a
// watchdog that ends a session that hangs.

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QApplication>
#include <cstdio>

#include "SessionHome.h"
#include "Watchdog.h"

namespace {

// CTest runs each test in a process of its own; a run of a whole test
// program gives each test a fresh home too.
class FreshHomeForEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        if (!kelvo::sessions::Home().Reset())
            ADD_FAILURE() << "the session home could not be emptied before " << test.name();
    }
};

// Under a minute, and far above what any session needs.
constexpr unsigned kWatchdogSeconds = 55;

// The offscreen platform says which window features it lacks (masks, size
// hints) every time a window is shown; a session's log is easier to read
// without that.
void QuietAboutOffscreenLimits(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!kelvo::sessions::Home().IsValid()) return 2;
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeForEachTest);
    kelvo::sessions::StartWatchdog(kWatchdogSeconds);
    qInstallMessageHandler(QuietAboutOffscreenLimits);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
