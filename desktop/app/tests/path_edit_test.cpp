// The read-only path edit: a long path elided in the middle with the whole
// path as tooltip, the whole path while it has the focus, text() untouched.

#include <QFontMetrics>
#include <QLineEdit>
#include <QWidget>

#include "CPathEdit.h"
#include "dialog_test_support.h"

namespace kelvo::app {
namespace {

// Checks how CPathEdit switches between the whole path and an elided form, depending on its width
// and focus. The fixture puts a 213 pixel wide edit next to a plain QLineEdit that takes the focus
// away. Each test sets a text and reads ShownText() and toolTip(); text() has to keep the full
// path throughout.
const QString kLongPath =
    QStringLiteral("/home/somebody/Documents/Handheld backups/Family and friends/2026/Spring");

class PathEditTest : public ::testing::Test {
protected:
    // Both edits are children of the window, which deletes them. EXPECT is used because
    // GoogleTest's ASSERT macros cannot return from a constructor.
    PathEditTest() {
        m_window.resize(400, 100);
        m_edit = new CPathEdit(&m_window);
        m_edit->setGeometry(10, 10, 213, 20);
        m_other = new QLineEdit(&m_window);
        m_other->setGeometry(10, 50, 100, 20);
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_window.activateWindow();
        // An edit with the focus shows its whole path, so the focus has to start elsewhere.
        m_other->setFocus();
    }
    QWidget m_window;
    CPathEdit* m_edit = nullptr;
    QLineEdit* m_other = nullptr;
};

TEST_F(PathEditTest, LongPathShowsItsStartAndItsLastFolder) {
    m_edit->setText(kLongPath);
    const QString shown = m_edit->ShownText();
    EXPECT_NE(shown, kLongPath);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026/Spring"))) << shown.toStdString();
    EXPECT_LE(m_edit->fontMetrics().horizontalAdvance(shown), m_edit->width());
    EXPECT_EQ(m_edit->toolTip(), kLongPath);
    EXPECT_EQ(m_edit->text(), kLongPath) << "the edit still holds the whole path";
    EXPECT_TRUE(m_edit->isReadOnly());
}

TEST_F(PathEditTest, LastFolderTooLongForTheEditIsElidedToo) {
    // The 80 letters do not fit by themselves, so keeping the last folder whole is impossible
    // here.
    const QString path = QStringLiteral("/srv/") + QString(80, QLatin1Char('x')) + u'/';
    m_edit->setText(path);
    const QString shown = m_edit->ShownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/srv/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("xx/"))) << shown.toStdString();
    EXPECT_LE(m_edit->fontMetrics().horizontalAdvance(shown), m_edit->width());
}

TEST_F(PathEditTest, ShortPathIsShownWholeWithoutTooltip) {
    // Sets a tooltip first, so the short path has to clear it.
    m_edit->setText(kLongPath);
    m_edit->setText(QStringLiteral("/srv/Backups/"));
    EXPECT_EQ(m_edit->ShownText(), QStringLiteral("/srv/Backups/"));
    EXPECT_TRUE(m_edit->toolTip().isEmpty());
}

TEST_F(PathEditTest, WideningTheEditShowsMore) {
    m_edit->setText(kLongPath);
    // Nothing sets the text again; the resize alone must recompute it.
    m_edit->resize(1000, 20);
    EXPECT_EQ(m_edit->ShownText(), kLongPath);
    EXPECT_TRUE(m_edit->toolTip().isEmpty());
}

TEST_F(PathEditTest, WithTheFocusTheWholePathIsThere) {
    m_edit->setText(kLongPath);
    m_edit->setFocus();
    // Focus changes may arrive late, so wait before reading the text.
    ASSERT_TRUE(testing::WaitUntil([&] { return m_edit->hasFocus(); }));
    EXPECT_EQ(m_edit->ShownText(), kLongPath);
    m_other->setFocus();
    ASSERT_TRUE(testing::WaitUntil([&] { return !m_edit->hasFocus(); }));
    EXPECT_NE(m_edit->ShownText(), kLongPath);
    EXPECT_EQ(m_edit->toolTip(), kLongPath) << "the tooltip stays";
}

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) { return kelvo::app::testing::RunDialogTests(argc, argv); }
