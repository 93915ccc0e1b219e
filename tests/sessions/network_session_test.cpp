// Operator settings for two operators in a row: the second replaces the
// first, so the handheld ends as if only the second had ever been set.

#include <gtest/gtest.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CTreeItemStore.h>

#include <QTreeWidgetItemIterator>

#include "EmulatedHandheld.h"
#include "ProgramSession.h"
#include "ProgramTexts.h"
#include "SessionHome.h"
#include "SessionSteps.h"
#include "UserActions.h"

namespace kelvo::sessions {
namespace {

// Walks the whole tree in display order and skips rows without a record or with an empty key, so
// the first and last keys returned belong to the topmost and bottommost rows that have one.
QStringList CheckableKeys(kelvo::skin::CCheckTreeCtrl& tree) {
    QStringList keys;
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        const kelvo::skin::CheckTreeItem* record = kelvo::skin::CCheckTreeCtrl::RecordOf(*it);
        if (record != nullptr && !record->m_strKey.isEmpty()) keys.append(record->m_strKey);
    }
    return keys;
}

// The boxes of one "Set": perhaps the operator's note, then the report.
void ExpectSetComplete(const std::vector<app::ShownMessageBox>& boxes, const QString& key) {
    // Guards the back() below. A failed ASSERT here leaves only this helper, so the test itself
    // runs on.
    ASSERT_FALSE(boxes.empty()) << key.toStdString();
    for (const app::ShownMessageBox& box : boxes)
        EXPECT_EQ(box.caption, Text(resources::kTextSetCompleteCaption)) << key.toStdString();
    EXPECT_EQ(boxes.back().lines[0], Text(resources::kTextSetCompleteLine)) << key.toStdString();
    EXPECT_LE(boxes.size(), 2u) << key.toStdString();
}

TEST(NetworkSession, TwoOperatorsInARowLeaveOnlyTheSecond) {
    const QStringList sample{QStringLiteral("--demo")};
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), sample);
    EmulatedHandheld twin(Home().Scratch() + QStringLiteral("/twin"), sample);
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    ASSERT_TRUE(twin.IsMade()) << twin.NewOutput().toStdString();
    const std::optional<QStringList> untouched = phone.NetworkSettings();
    ASSERT_TRUE(untouched);
    // Compares the optionals themselves, so a twin whose settings cannot be read fails here too.
    ASSERT_TRUE(twin.NetworkSettings() == untouched) << "two handhelds made alike must start alike";

    ProgramSession session;
    // Filled inside the lambda but compared after the session has ended, so they have to outlive
    // it.
    std::optional<QStringList> afterFirst;
    std::optional<QStringList> afterSecond;
    std::optional<QStringList> onlySecond;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        ASSERT_TRUE(PressControl(window, kNetworkPageButton));
        ASSERT_NE(window.Network().Tree(), nullptr);
        const QStringList keys = CheckableKeys(*window.Network().Tree());
        // With a single key, front() and back() would be the same operator and nothing would be
        // replaced.
        ASSERT_GE(keys.size(), 2);
        const QString first = keys.front();
        const QString second = keys.back();

        ASSERT_TRUE(phone.Cradle());
        QString why;
        ASSERT_TRUE(SetOperator(window, first, &why)) << why.toStdString();
        // Taking the boxes after each "Set" keeps one operator's boxes out of the next one's
        // check, which allows two at most.
        ExpectSetComplete(session.TakeNewBoxes(), first);
        afterFirst = phone.NetworkSettings();

        ASSERT_TRUE(SetOperator(window, second, &why)) << why.toStdString();
        ExpectSetComplete(session.TakeNewBoxes(), second);
        afterSecond = phone.NetworkSettings();
        // Only one handheld is in the cradle at a time, so the next "Set" has just the twin to go
        // to.
        phone.Uncradle();

        // The same handheld as it came, given only the second operator.
        ASSERT_TRUE(twin.Cradle());
        ASSERT_TRUE(SetOperator(window, second, &why)) << why.toStdString();
        ExpectSetComplete(session.TakeNewBoxes(), second);
        onlySecond = twin.NetworkSettings();
        twin.Uncradle();
    });
    ASSERT_TRUE(run.windowShown);
    // An ASSERT that fails in the lambda ends only the lambda, so a value may still be empty here.
    ASSERT_TRUE(afterFirst && afterSecond && onlySecond);
    // One setting per line, so that a failed comparison prints readable text.
    const auto lines = [](const QStringList& settings) {
        return settings.join(u'\n').toStdString();
    };
    // This check and the next give the last one its meaning: if no "Set" changed anything, phone
    // and twin would still be equal.
    EXPECT_NE(lines(*afterFirst), lines(*untouched))
        << "the first operator's settings did not arrive";
    EXPECT_NE(lines(*afterSecond), lines(*afterFirst))
        << "the second operator's settings did not replace the first's";
    // A setting that the first operator writes and the second does not touch would show up on the
    // phone but not on the twin.
    EXPECT_EQ(lines(*afterSecond), lines(*onlySecond))
        << "the first operator left something behind";
}

}  // namespace
}  // namespace kelvo::sessions
