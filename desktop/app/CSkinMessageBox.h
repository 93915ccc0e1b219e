#pragma once
// CSkinMessageBox: the skinned 320 x 240 box through which the program asks
// a question or reports an outcome: a caption, an information or warning
// picture, up to three lines of text and one or two buttons.
//
//   CSkinMessageBox box;
//   box.SetMessage(LoadText(kTextOverwriteCaption), true, LoadText(kTextOverwriteLine), {}, {},
//   LoadText(kTextOverwriteButton), true); if (box.DoModal() == kelvo::base::IDOK) { ... }
//
// A box is used for one message only.

#include <kelvo/skin/CBDialog.h>

#include <QFont>
#include <QString>
#include <array>

#include "MessageBoxLayout.h"

namespace kelvo::skin {
class CSkinButton;
}  // namespace kelvo::skin
class QLabel;

namespace kelvo::app {

class CSkinMessageBox : public skin::CBDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 228;

    explicit CSkinMessageBox(QWidget* parent = nullptr);
    ~CSkinMessageBox() override;

    // Stores the texts and flags; call before DoModal. Empty lines are left out.
    void SetMessage(const QString& caption, bool warning, const QString& line1,
                    const QString& line2, const QString& line3, const QString& okText,
                    bool showCancel);
    // A question whose safe answer is No: Cancel reads `cancelText` and has
    // the focus, so the keyboard's first answer keeps everything as it is.
    void SetCancelAsDefault(const QString& cancelText);

    // Shows the box modally: IDOK for OK, IDCANCEL for Cancel, the close
    // button or the cancel command.
    int DoModal();

    // The live controls, for the answering seam and for tests.
    QLabel* TextLine(int index) const {
        return m_lines.at(static_cast<std::size_t>(index));
    }  // 0..2
    QLabel* InformationPicture() const { return m_pInfoPicture; }
    QLabel* WarningPicture() const { return m_pWarningPicture; }
    skin::CSkinButton* OkButton() const { return m_pOkButton; }
    skin::CSkinButton* CancelButton() const { return m_pCancelButton; }
    const kelvo::app::MessageBoxLayout& Layout() const { return m_layout; }

    // Ends the modal run as the user's click on the matching button would.
    void PressAnswer(int answer);

protected:
    bool OnInitDialog() override;

private:
    void LayoutContents();

    QLabel* m_pWarningPicture = nullptr;           // 1049
    std::array<QLabel*, 3> m_lines{};              // 1045, 1046, 1047
    QLabel* m_pInfoPicture = nullptr;              // 1048
    skin::CSkinButton* m_pOkButton = nullptr;      // 1031
    skin::CSkinButton* m_pCancelButton = nullptr;  // 1032

    std::array<QString, 3> m_strLines;
    QFont m_fontText;
    bool m_bFontCreated = false;
    bool m_bShowCancel = false;
    bool m_bCancelDefault = false;
    QString m_strCancelText;
    QString m_strOkText;
    bool m_bWarning = false;
    kelvo::app::MessageBoxLayout m_layout;
};

}  // namespace kelvo::app
