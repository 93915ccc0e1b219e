#pragma once
// CBDialog: the bitmap-skinned, fixed-size, rounded window every desktop
// window derives from. The derived class configures it in its constructor:
//
//   CMyDialog::CMyDialog(QWidget* parent) : CBDialog(parent) {
//       SetDialogSize(320, 240);
//       SetCaptionButtonPos(292, 3);      // set m_bMinimize before this
//       SetBackgroundBitmap(199);
//       SetCaption(text);
//   }
//
// and lays out its controls in OnInitDialog(), which runs once just before
// the window is first shown. exec() returns IDCANCEL when the close
// button is clicked.

#include <kelvo/skin/FrameGeometry.h>

#include <QDialog>
#include <QImage>
#include <QString>

class QAbstractButton;
class QMouseEvent;
class QPaintEvent;

namespace kelvo::skin {

class CBDialog : public QDialog {
    Q_OBJECT

public:
    explicit CBDialog(QWidget* parent = nullptr);
    ~CBDialog() override;

    void SetDialogSize(int width, int height);
    // Close button's top-left corner; derives the minimise and caption
    // rectangles from it.
    void SetCaptionButtonPos(int x, int y);
    void SetBackgroundBitmap(int bitmapId);
    void SetCaption(const QString& caption);
    // What assistive technologies call the caption buttons. They are
    // mouse-only (Escape closes the window); a screen reader sees them as
    // buttons it can press.
    void SetCaptionButtonNames(const QString& close, const QString& minimise);

    const QString& Caption() const { return m_strCaption; }
    // Current geometry, with the minimise flag as it is now.
    FrameGeometry Geometry() const;
    // Hit code for a client point, as the mouse handling uses it.
    int HitTest(const QPoint& client) const;
    // Hit code for which the caption buttons were last redrawn.
    int LastHitCode() const { return m_hitTracker.LastHit(); }

    // Ends the modal run with IDOK / IDCANCEL (Enter on a
    // default button, Escape, close button).
    void accept() override;
    void reject() override;
    void setVisible(bool visible) override;

    // The window has a minimise button; set before SetCaptionButtonPos.
    bool m_bMinimize = false;

signals:
    // A press on the caption band asked the window system to drag the window.
    void CaptionDragStarted();

protected:
    // Runs once, when the window is about to be shown for the first time:
    // shape, size and centring. Derived classes call the base first, then
    // lay out their controls. The result is ignored, as focus follows Qt.
    virtual bool OnInitDialog();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void RefreshCaptionButtons(int hitCode, const QPoint& client);
    void ApplyWindowShape();
    void CentreOverOwner();
    void PlaceCaptionButtonStandIns();

    QImage m_bmpClose;
    QImage m_bmpCloseHover;
    QImage m_bmpMinimize;
    QImage m_bmpMinimizeHover;
    int m_nBackgroundId = 0;
    CaptionHitTracker m_hitTracker;
    FrameGeometry m_geometry;
    QImage m_bmpBackground;
    QString m_strCaption;
    CaptionButtonLook m_buttonLook;  // pictures shown on the caption buttons
    bool m_bInitialised = false;
    // Unpainted, mouse-transparent buttons over the drawn caption buttons,
    // there for assistive technologies only.
    QAbstractButton* m_pCloseStandIn = nullptr;
    QAbstractButton* m_pMinimiseStandIn = nullptr;
};

}  // namespace kelvo::skin
