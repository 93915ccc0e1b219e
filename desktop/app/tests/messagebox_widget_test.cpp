// The message box as the pages show it: built from its template, laid out,
// shown modally and answered through the seam or by real clicks.

#include <kelvo/base/dialog_result.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CSkinButton.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <ostream>
#include <string>

#include "CSkinMessageBox.h"
#include "DialogTextExtent.h"
#include "MessageBoxAnswerer.h"
#include "dialog_test_support.h"

namespace kelvo::app {
namespace {

using kelvo::base::IDCANCEL;
using kelvo::base::IDOK;
using testing::SaveGrab;

// Drives CSkinMessageBox through its public surface and compares what it shows and returns with
// what it was given. A Message holds one set of SetMessage arguments; the parameter tables turn
// messages, answers and clicks into separate test cases. Most tests put a MessageBoxRecorder in
// scope before DoModal, so the box is recorded and answered without a user. The click and Enter
// tests use no recorder and post their input through a zero timer before the modal run blocks.
// Geometry is checked after the run, in pixels of a 320 by 240 window.
QRect ToQRect(const PixelRect& r) { return {r.x, r.y, r.width, r.height}; }

// An aggregate filled by position in Question() and in the table of kinds, so reordering or
// inserting a field silently shifts the values there. The three flags and texts at the end have
// the same order as the parameters of SetMessage.
struct Message {
    QString caption;
    // Selects the picture: the cases below expect Warning for true and Information for false.
    bool warning = false;
    QString line1;
    QString line2;
    QString line3;
    QString okText;
    bool showCancel = false;

    // Must run before DoModal. It leaves the Message unchanged, so a test can still compare the
    // box with it afterwards.
    void ApplyTo(kelvo::app::CSkinMessageBox& box) const {
        box.SetMessage(caption, warning, line1, line2, line3, okText, showCancel);
    }
};

Message Question() {
    return {kelvo::resources::LoadText(resources::kTextOverwriteCaption),
            true,
            kelvo::resources::LoadText(resources::kTextOverwriteLine),
            {},
            {},
            kelvo::resources::LoadText(resources::kTextOverwriteButton),
            true};
}

class MessageBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(kelvo::resources::LoadText(resources::kTextOk).isEmpty())
            << "the program's string table is missing";
        ASSERT_FALSE(kelvo::resources::LoadBitmapImage(199).isNull())
            << "the skin bitmaps are missing";
    }
};

// One row of the table of kinds. The message is a function, so its texts are loaded when the test
// body calls it and not when the table is built.
struct KindCase {
    std::string name;
    std::function<Message()> message;
    MessageBoxPicture picture;

    // GoogleTest finds this by argument-dependent lookup and prints the case name in its output;
    // without it, the report would fall back to a dump of the object's bytes.
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class MessageBoxKinds : public MessageBoxTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(MessageBoxKinds, ShowsWhatItWasGiven) {
    const Message message = GetParam().message();
    MessageBoxRecorder recorder;
    kelvo::app::CSkinMessageBox box;
    message.ApplyTo(box);
    EXPECT_EQ(box.DoModal(), IDOK);

    ASSERT_EQ(recorder.Shown().size(), 1u);
    const ShownMessageBox& shown = recorder.Shown().front();
    EXPECT_EQ(shown.caption, message.caption);
    EXPECT_EQ(shown.picture, GetParam().picture);
    EXPECT_EQ(shown.lines[0], message.line1);
    EXPECT_EQ(shown.lines[1], message.line2);
    EXPECT_EQ(shown.lines[2], message.line3);
    EXPECT_EQ(shown.okText, message.okText);
    EXPECT_EQ(shown.cancelShown, message.showCancel);
    EXPECT_EQ(box.CancelButton()->text(), kelvo::resources::LoadText(resources::kTextCancel));
    EXPECT_EQ(box.size(), QSize(320, 240));
    EXPECT_EQ(box.windowTitle(), message.caption);

    // The widgets stand where the layout put them, inside the window.
    const MessageBoxLayout& layout = box.Layout();
    EXPECT_EQ(box.OkButton()->geometry(), ToQRect(layout.okButton));
    for (std::size_t k = 0; k < 3; ++k) {
        if (layout.lineShown[k]) {
            EXPECT_EQ(box.TextLine(static_cast<int>(k))->geometry(), ToQRect(layout.lineRects[k]))
                << "line " << k;
        }
    }
    EXPECT_GE(layout.okButton.y, 198);
    EXPECT_LE(layout.okButton.y, 207);
    SaveGrab(shown.image,
             QStringLiteral("messagebox_%1").arg(QString::fromStdString(GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, MessageBoxKinds,
    ::testing::Values(
        KindCase{"notice",
                 [] {
                     return Message{
                         kelvo::resources::LoadText(resources::kTextBackupCompleteCaption),
                         false,
                         kelvo::resources::LoadText(resources::kTextBackupCompleteLine),
                         {},
                         {},
                         kelvo::resources::LoadText(resources::kTextOk),
                         false};
                 },
                 MessageBoxPicture::Information},
        KindCase{"warning",
                 [] {
                     return Message{kelvo::resources::LoadText(resources::kTextNoDeviceCaption),
                                    true,
                                    kelvo::resources::LoadText(resources::kTextNoDeviceLine),
                                    {},
                                    {},
                                    kelvo::resources::LoadText(resources::kTextOk),
                                    false};
                 },
                 MessageBoxPicture::Warning},
        KindCase{"question", [] { return Question(); }, MessageBoxPicture::Warning},
        KindCase{"restore_question",
                 [] {
                     return Message{
                         kelvo::resources::LoadText(resources::kTextRestoreConfirmCaption),
                         true,
                         kelvo::resources::LoadText(resources::kTextRestoreDescription),
                         kelvo::resources::LoadText(resources::kTextRestoreCannotCancel),
                         kelvo::resources::LoadText(resources::kTextRestoreConfirmCaption),
                         kelvo::resources::LoadText(resources::kTextRestoreButton),
                         true};
                 },
                 MessageBoxPicture::Warning},
        KindCase{"restore_report",
                 [] {
                     return Message{
                         kelvo::resources::LoadText(resources::kTextRestoreCompleteCaption),
                         false,
                         kelvo::resources::LoadText(resources::kTextRestoreCompleteLine),
                         kelvo::resources::LoadText(resources::kTextResetDeviceLine),
                         kelvo::resources::LoadText(resources::kTextOddCountMany)
                             .replace(QStringLiteral("%d"), QStringLiteral("12")),
                         kelvo::resources::LoadText(resources::kTextOk),
                         false};
                 },
                 MessageBoxPicture::Information},
        KindCase{"restore_report_one",
                 [] {
                     return Message{
                         kelvo::resources::LoadText(resources::kTextRestoreCompleteCaption),
                         false,
                         kelvo::resources::LoadText(resources::kTextRestoreCompleteLine),
                         kelvo::resources::LoadText(resources::kTextResetDeviceLine),
                         kelvo::resources::LoadText(resources::kTextOddCountOne),
                         kelvo::resources::LoadText(resources::kTextOk),
                         false};
                 },
                 MessageBoxPicture::Information},
        KindCase{"operator_note",
                 [] {
                     return Message{kelvo::resources::LoadText(resources::kTextSetCompleteCaption),
                                    true,
                                    kelvo::resources::LoadText(resources::kTextTimNoteLine1),
                                    kelvo::resources::LoadText(resources::kTextTimNoteLine2),
                                    {},
                                    kelvo::resources::LoadText(resources::kTextOk),
                                    false};
                 },
                 MessageBoxPicture::Warning}),
    [](const ::testing::TestParamInfo<KindCase>& param) { return param.param.name; });

// Measured in the 16-pixel default font, not in the smaller display font:
// one short line is two rows of 16.
TEST_F(MessageBoxTest, ShortLineIsMeasuredInTheDefaultFont) {
    EXPECT_EQ(MeasureDefaultExtent(kelvo::resources::LoadText(resources::kTextInvalidFileLine)).cy,
              16);
    MessageBoxRecorder recorder;
    kelvo::app::CSkinMessageBox box;
    box.SetMessage(kelvo::resources::LoadText(resources::kTextInvalidFileCaption), true,
                   kelvo::resources::LoadText(resources::kTextInvalidFileLine), {}, {},
                   kelvo::resources::LoadText(resources::kTextOk), false);
    box.DoModal();
    EXPECT_EQ(box.TextLine(0)->geometry(), QRect(75, 91, 230, 32));
    EXPECT_LT(QFontMetrics(box.TextLine(0)->font()).height(), 16);
    EXPECT_EQ(box.OkButton()->geometry(), QRect(114, 198, 93, 30));
    EXPECT_FALSE(box.TextLine(1)->isVisibleTo(&box));
    EXPECT_FALSE(box.TextLine(2)->isVisibleTo(&box));
    EXPECT_FALSE(box.CancelButton()->isVisibleTo(&box));
}

TEST_F(MessageBoxTest, EmptyBoxCentresItsButtonRow) {
    MessageBoxRecorder recorder;
    kelvo::app::CSkinMessageBox box;
    box.SetMessage(kelvo::resources::LoadText(resources::kTextSimWarningCaption), false, {}, {}, {},
                   kelvo::resources::LoadText(resources::kTextOk), true);
    box.DoModal();
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(box.TextLine(k)->isVisibleTo(&box));
    }
    EXPECT_EQ(box.OkButton()->geometry(), QRect(49, 198, 93, 30));
    EXPECT_EQ(box.CancelButton()->geometry(), QRect(176, 198, 93, 30));
}

// The answer given by the recorder, and how often each button's clicked signal must fire as a
// result.
struct AnswerCase {
    std::string name;
    bool showCancel;
    int answer;
    int okClicks;
    int cancelClicks;

    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class MessageBoxAnswers : public MessageBoxTest,
                          public ::testing::WithParamInterface<AnswerCase> {};

// An answer from the recorder has to go through the button that stands for it, so that code
// connected to clicked runs as it does for a user.
TEST_P(MessageBoxAnswers, PressTheMatchingButton) {
    const AnswerCase& c = GetParam();
    MessageBoxRecorder recorder({c.answer});
    kelvo::app::CSkinMessageBox box;
    Message message = Question();
    // Overrides the flag of the shared question, so the same text is tested with and without a
    // Cancel button.
    message.showCancel = c.showCancel;
    message.ApplyTo(box);
    // A spy counts only signals emitted after its construction, so both are set up before the
    // modal run.
    QSignalSpy ok(box.OkButton(), &QPushButton::clicked);
    QSignalSpy cancel(box.CancelButton(), &QPushButton::clicked);
    EXPECT_EQ(box.DoModal(), c.answer);
    EXPECT_EQ(ok.count(), c.okClicks);
    EXPECT_EQ(cancel.count(), c.cancelClicks);
    EXPECT_FALSE(box.isVisible());
}

// In the last case IDCANCEL is asked of a box without a Cancel button: no button is clicked, yet
// the run still ends with IDCANCEL, as closing the window does.
INSTANTIATE_TEST_SUITE_P(Answers, MessageBoxAnswers,
                         ::testing::Values(AnswerCase{"QuestionOk", true, IDOK, 1, 0},
                                           AnswerCase{"QuestionCancel", true, IDCANCEL, 0, 1},
                                           AnswerCase{"NoticeOk", false, IDOK, 1, 0},
                                           AnswerCase{"NoticeClosed", false, IDCANCEL, 0, 0}),
                         [](const ::testing::TestParamInfo<AnswerCase>& param) {
                             return param.param.name;
                         });

TEST_F(MessageBoxTest, RecorderAnswersBoxesInTurnThenOk) {
    MessageBoxRecorder recorder({IDCANCEL, IDOK});
    // Three boxes against two listed answers: the first two take the list in order, and the third,
    // past its end, gets IDOK.
    for (const int expected : {IDCANCEL, IDOK, IDOK}) {
        kelvo::app::CSkinMessageBox box;
        Question().ApplyTo(box);
        EXPECT_EQ(box.DoModal(), expected);
    }
    // The box that fell back to the default answer is recorded as well.
    EXPECT_EQ(recorder.Shown().size(), 3u);
}

TEST_F(MessageBoxTest, AnswererIsRemovedWithItsScope) {
    {
        // The constructor installs the answerer, without any box being shown.
        MessageBoxRecorder recorder;
        EXPECT_TRUE(static_cast<bool>(CurrentMessageBoxAnswerer()));
    }
    // An answerer left behind would also answer the boxes of later tests, which expect real input
    // to end their run.
    EXPECT_FALSE(static_cast<bool>(CurrentMessageBoxAnswerer()));
}

// Without the seam: the user's own clicks end the modal run.
struct ClickCase {
    std::string name;
    // Gets the running box, since the box does not exist yet when the table is built.
    std::function<void(kelvo::app::CSkinMessageBox&)> click;
    int result;

    friend void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }
};

class MessageBoxClicks : public MessageBoxTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(MessageBoxClicks, EndTheModalRun) {
    kelvo::app::CSkinMessageBox box;
    Question().ApplyTo(box);
    const auto click = GetParam().click;
    // Queued before DoModal, because that call blocks; the timer fires once the modal event loop
    // runs. With the box as context object, the callback is dropped if the box is destroyed first.
    QTimer::singleShot(0, &box, [&box, click] { click(box); });
    EXPECT_EQ(box.DoModal(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, MessageBoxClicks,
    ::testing::Values(ClickCase{"Ok",
                                [](kelvo::app::CSkinMessageBox& box) {
                                    QTest::mouseClick(box.OkButton(), Qt::LeftButton);
                                },
                                IDOK},
                      ClickCase{"Cancel",
                                [](kelvo::app::CSkinMessageBox& box) {
                                    QTest::mouseClick(box.CancelButton(), Qt::LeftButton);
                                },
                                IDCANCEL},
                      ClickCase{"CloseButton",
                                [](kelvo::app::CSkinMessageBox& box) {
                                    // The point (302, 13), ten pixels in from (292, 3). The events
                                    // go to the box itself and not to a child widget, and both
                                    // press and release are sent because the two together make the
                                    // click.
                                    const QPoint close(292 + 10, 3 + 10);
                                    QTest::mousePress(&box, Qt::LeftButton, {}, close);
                                    QTest::mouseRelease(&box, Qt::LeftButton, {}, close);
                                },
                                IDCANCEL}),
    [](const ::testing::TestParamInfo<ClickCase>& param) { return param.param.name; });

// Enter reaches no default button: the box itself ignores it, and only the
// button that has the focus answers, as Space would.
TEST_F(MessageBoxTest, EnterAnswersWithTheFocusedButtonOnly) {
    // Runs once with the focus on OK and once on Cancel, so that a fixed default button would fail
    // one of the two rounds.
    for (const bool cancelFocused : {false, true}) {
        kelvo::app::CSkinMessageBox box;
        Question().ApplyTo(box);
        // Starts as false, so the check at the end also fails if the callback never ran.
        bool stillOpen = false;
        QTimer::singleShot(0, &box, [&box, &stillOpen, cancelFocused] {
            // Sent to the box and not to a button. Had this key closed the box, the result alone
            // could not always tell, so the visibility is noted right here.
            QTest::keyClick(&box, Qt::Key_Return);
            stillOpen = box.isVisible();
            kelvo::skin::CSkinButton* button = cancelFocused ? box.CancelButton() : box.OkButton();
            button->setFocus(Qt::TabFocusReason);
            // This key ends the modal run, with the result of whichever button was just given the
            // focus.
            QTest::keyClick(button, Qt::Key_Enter);
        });
        EXPECT_EQ(box.DoModal(), cancelFocused ? IDCANCEL : IDOK);
        EXPECT_TRUE(stillOpen);
    }
}

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) { return kelvo::app::testing::RunDialogTests(argc, argv); }
