#pragma once
// CSkinButton: a push button drawn from bitmaps chosen by its state, with
// its caption over the picture.
//
//   auto* ok = new CSkinButton(dialog);
//   ok->SetDrawStyle(skin::kActionButtonStyle);
//   ok->m_nNormalId = 195; ok->m_nHoverId = 198;
//   ok->m_nPressedId = 197; ok->m_nDisabledId = 196;
//   ok->setText(text); ok->setGeometry(216, 190, 93, 30);
//   connect(ok, &QPushButton::clicked, ...);
//
// A page button (style 5) also uses m_nLatchedId and m_bLatched; after
// changing m_bLatched the owner calls update(). SetLatched does both and
// also reports the button as checked to assistive technologies.
//
// Space and Enter press a focused button. While it has the focus (except
// focus that came with a mouse click) a dotted focus mark is drawn over
// the picture.

#include <kelvo/skin/ButtonLook.h>

#include <QPushButton>
#include <QTimer>

namespace kelvo::skin {

class CSkinButton : public QPushButton {
    Q_OBJECT

public:
    explicit CSkinButton(QWidget* parent = nullptr);
    ~CSkinButton() override;

    void SetDrawStyle(int style);
    int DrawStyle() const { return m_nDrawStyle; }
    bool IsHovering() const { return m_bHover; }
    bool IsTracking() const { return m_bTracking; }
    ButtonState CurrentState() const;
    // Latches (or releases) the button and repaints it. A latched page
    // button is "checked" to a screen reader; a click never toggles it.
    void SetLatched(bool latched);
    // The focus mark is drawn now.
    bool ShowsFocusMark() const;

    int m_nNormalId = 0;
    int m_nLatchedId = 0;
    int m_nHoverId = 0;  // style 5: 0 = no hover picture
    int m_nPressedId = 0;
    int m_nDisabledId = 0;
    bool m_bLatched = false;

    // How long the pointer has to rest before the hover picture shows.
    static constexpr int kHoverTimeMs = 1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnHover();

    bool m_bTracking = false;
    int m_nDrawStyle = kActionButtonStyle;
    bool m_bHover = false;
    bool m_bMouseFocus = false;  // the focus came with a click: no mark
    QTimer m_hoverTimer;
};

}  // namespace kelvo::skin
