#include <kelvo/base/dialog_result.h>
#include <kelvo/skin/CBDialog.h>
#include <kelvo/skin/SkinBitmaps.h>
#include <kelvo/skin/SkinFont.h>
#include <kelvo/skin/TextFit.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace kelvo::skin {

namespace {

QRect ToQRect(const SkinRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

const QRect kCaptionButtonRect(0, 0, kCaptionButtonSize, kCaptionButtonSize);

// A part of a picture given in window pixels, in the picture's own pixels
// (twice as many each way in a 2x picture).
QRectF ImageRect(const QImage& picture, const QRect& part) {
    // A 320 x 240 part of a picture with ratio 2 becomes 640 x 480 here, because QPainter takes
    // the source rectangle in the image's real pixels.
    const qreal scale = picture.devicePixelRatio();
    return {part.x() * scale, part.y() * scale, part.width() * scale, part.height() * scale};
}

constexpr QRgb kCaptionColour = 0xffeaeaeau;  // RGB(234, 234, 234)
constexpr int kCaptionFontHeight = 18;

// A caption button as assistive technologies see it: the frame draws the
// picture and takes the mouse; this only gives it a name and a press.
class CaptionButtonStandIn : public QAbstractButton {
public:
    explicit CaptionButtonStandIn(QWidget* parent) : QAbstractButton(parent) {
        // Mouse events pass through to the dialog, whose own hit test has to see them; clicked()
        // is left for presses made through code or assistive technologies.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // An explicit hide keeps the child hidden when the dialog is shown, until
        // PlaceCaptionButtonStandIns decides.
        hide();
    }

protected:
    // Paints nothing, so the picture drawn by the dialog underneath stays visible.
    void paintEvent(QPaintEvent* /*event*/) override {}
};

void NameStandIn(QAbstractButton* button, const QString& name) {
    button->setText(name);
    button->setAccessibleName(name);
}

}  // namespace

// The four button pictures are loaded once, so the bitmap loader must be installed before
// construction. The background waits for the first paint, when its id is known.
CBDialog::CBDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_bmpClose(LoadSkinBitmap(kBitmapClose)),
      m_bmpCloseHover(LoadSkinBitmap(kBitmapCloseHover)),
      m_bmpMinimize(LoadSkinBitmap(kBitmapMinimise)),
      m_bmpMinimizeHover(LoadSkinBitmap(kBitmapMinimiseHover)) {
    // Moves over the caption band arrive without a button held.
    setMouseTracking(true);
    setSizeGripEnabled(false);
    m_pCloseStandIn = new CaptionButtonStandIn(this);
    m_pMinimiseStandIn = new CaptionButtonStandIn(this);
    connect(m_pCloseStandIn, &QAbstractButton::clicked, this, [this] { done(base::IDCANCEL); });
    connect(m_pMinimiseStandIn, &QAbstractButton::clicked, this, [this] { showMinimized(); });
}

CBDialog::~CBDialog() = default;

void CBDialog::SetDialogSize(int width, int height) {
    m_geometry.width = width;
    m_geometry.height = height;
    setFixedSize(width, height);
}

void CBDialog::SetCaptionButtonPos(int x, int y) {
    // Copied first so that the geometry places the buttons with the current flag.
    m_geometry.minimise = m_bMinimize;
    m_geometry.SetCaptionButtonPos(x, y);
}

void CBDialog::SetCaptionButtonNames(const QString& close, const QString& minimise) {
    NameStandIn(m_pCloseStandIn, close);
    NameStandIn(m_pMinimiseStandIn, minimise);
}

void CBDialog::PlaceCaptionButtonStandIns() {
    const QRect window(0, 0, m_geometry.width, m_geometry.height);
    const QRect close = ToQRect(m_geometry.close);
    // A button that lies outside the window cannot be pressed there either.
    m_pCloseStandIn->setGeometry(close);
    m_pCloseStandIn->setVisible(close.width() > 0 && window.contains(close));
    const QRect minimise = ToQRect(m_geometry.minimiseRect);
    m_pMinimiseStandIn->setGeometry(minimise);
    m_pMinimiseStandIn->setVisible(m_bMinimize && minimise.width() > 0 &&
                                   window.contains(minimise));
    // Read after the window's own controls.
    m_pMinimiseStandIn->raise();
    m_pCloseStandIn->raise();
}

// Set this before the first paint, which loads the picture and keeps it. Id 0 means no picture and
// a black window. The mask keeps the low 16 bits, so 65735 becomes 199.
void CBDialog::SetBackgroundBitmap(int bitmapId) {
    // Resource ids are 16-bit.
    m_nBackgroundId = bitmapId & 0xffff;
}

void CBDialog::SetCaption(const QString& caption) {
    m_strCaption = caption;
    update(ToQRect(m_geometry.caption));
}

// Hands out a copy with the current m_bMinimize, so hit tests follow the flag even when it changed
// after the buttons were placed.
FrameGeometry CBDialog::Geometry() const {
    FrameGeometry geometry = m_geometry;
    geometry.minimise = m_bMinimize;
    return geometry;
}

int CBDialog::HitTest(const QPoint& client) const {
    return FrameHitTest(Geometry(), client.x(), client.y(), isMaximized());
}

void CBDialog::accept() { done(base::IDOK); }

// QDialog sends Escape and a window close here, so both end exec() with the same code as the close
// button.
void CBDialog::reject() { done(base::IDCANCEL); }

void CBDialog::setVisible(bool visible) {
    if (visible && !m_bInitialised) {
        // Set before the call, so a show from inside OnInitDialog does not start it again. A later
        // hide and show keeps the window where it is.
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

bool CBDialog::OnInitDialog() {
    ApplyWindowShape();
    setFixedSize(m_geometry.width, m_geometry.height);
    // The position that remains if CentreOverOwner finds no area to centre in.
    move(0, 0);
    CentreOverOwner();
    PlaceCaptionButtonStandIns();
    return true;
}

void CBDialog::ApplyWindowShape() {
    QRegion shape;
    const auto rows = RoundedRectRows(m_geometry.width, m_geometry.height, kCornerEllipseWidth,
                                      kCornerEllipseHeight);
    int y = 0;
    for (const RowSpan& row : rows) {
        // Each span is one pixel high and its right end is exclusive: left 3 and right 317 give
        // 314 pixels. Empty rows add nothing but still count in y.
        if (row.right > row.left) shape += QRect(row.left, y, row.right - row.left, 1);
        ++y;
    }
    setMask(shape);
}

// Centres over a visible owner's frame, otherwise on the screen's work area. A 640 x 480 dialog
// over an 800 x 600 owner at (100, 100) goes to (180, 160).
void CBDialog::CentreOverOwner() {
    QRect area;
    QScreen* screen = nullptr;
    if (QWidget* owner = parentWidget(); owner != nullptr && owner->window()->isVisible()) {
        area = owner->window()->frameGeometry();
        screen = owner->window()->screen();
    } else {
        screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr) area = screen->availableGeometry();
    }
    if (area.isEmpty()) return;
    QPoint topLeft(area.x() + (area.width() - m_geometry.width) / 2,
                   area.y() + (area.height() - m_geometry.height) / 2);
    // Keep the window on the screen's work area, as centring does there.
    if (screen != nullptr) {
        const QRect work = screen->availableGeometry();
        // The upper limit is applied first and the lower one last, so a dialog wider than the work
        // area keeps its left edge on screen. With a work area from 0 to 1920 and a width of 640,
        // x 1500 becomes 1280.
        topLeft.setX(std::max(work.left(),
                              std::min(topLeft.x(), work.x() + work.width() - m_geometry.width)));
        topLeft.setY(std::max(work.top(),
                              std::min(topLeft.y(), work.y() + work.height() - m_geometry.height)));
    }
    move(topLeft);
}

void CBDialog::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (m_bmpBackground.isNull() && m_nBackgroundId != 0)
        m_bmpBackground = LoadSkinBitmap(m_nBackgroundId);
    // Serves as both target and source size, so a larger picture is cropped to its top left part,
    // not shrunk.
    const QRect window(0, 0, m_geometry.width, m_geometry.height);
    if (m_bmpBackground.isNull())
        painter.fillRect(window, Qt::black);  // nothing to copy from
    else
        painter.drawImage(QRectF(window), m_bmpBackground, ImageRect(m_bmpBackground, window));

    const SkinRect& close = m_geometry.close;
    if (close.Width() > 0) {
        const QImage& picture = m_buttonLook.closeHot ? m_bmpCloseHover : m_bmpClose;
        if (!picture.isNull())
            painter.drawImage(QRectF(close.left, close.top, kCaptionButtonSize, kCaptionButtonSize),
                              picture, ImageRect(picture, kCaptionButtonRect));
    }
    const SkinRect& minimise = m_geometry.minimiseRect;
    if (m_bMinimize && minimise.Width() > 0) {
        const QImage& picture = m_buttonLook.minimiseHot ? m_bmpMinimizeHover : m_bmpMinimize;
        if (!picture.isNull())
            painter.drawImage(
                QRectF(minimise.left, minimise.top, kCaptionButtonSize, kCaptionButtonSize),
                picture, ImageRect(picture, kCaptionButtonRect));
    }

    const QRect captionRect = ToQRect(m_geometry.caption);
    if (!m_strCaption.isEmpty() && captionRect.width() > 0 && captionRect.height() > 0) {
        const QFont font = MakeSkinFont(kCaptionFontHeight, true);
        const QFontMetrics metrics(font);
        // Measured with the same font that draws it, so the shortened text fits the rectangle.
        const QString shown =
            FitWithEllipsis(m_strCaption, captionRect.width(),
                            [&metrics](const QString& s) { return metrics.horizontalAdvance(s); });
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(kCaptionColour));
        painter.setClipRect(captionRect);
        painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

void CBDialog::RefreshCaptionButtons(int hitCode, const QPoint& client) {
    // Goes on only when the tracker answers true for this hit code, which spares a repaint on
    // other moves.
    if (!m_hitTracker.Update(hitCode)) return;
    m_buttonLook = CaptionButtonsFor(Geometry(), client.x(), client.y());
    QRegion dirty;
    if (m_geometry.close.Width() > 0) dirty += ToQRect(m_geometry.close);
    if (m_bMinimize) dirty += ToQRect(m_geometry.minimiseRect);
    if (!dirty.isEmpty()) update(dirty);
}

void CBDialog::mouseMoveEvent(QMouseEvent* event) {
    const QPoint client = event->position().toPoint();
    const int hit = HitTest(client);
    if (hit == HTCAPTION || hit == HTBORDER) RefreshCaptionButtons(hit, client);
    QDialog::mouseMoveEvent(event);
}

void CBDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint client = event->position().toPoint();
        const int hit = HitTest(client);
        if (hit == HTBORDER) {
            // A press on a caption button neither drags nor resizes.
            RefreshCaptionButtons(hit, client);
            event->accept();
            return;
        }
        if (hit == HTCAPTION) {
            emit CaptionDragStarted();
            // From here the window system moves the window. The signal goes out first, while the
            // dialog still has control.
            if (QWindow* handle = windowHandle()) handle->startSystemMove();
            event->accept();
            return;
        }
    }
    QDialog::mousePressEvent(event);
}

// Buttons act on release: the press only refreshes their look, and the pointer's position now
// decides between close, minimise and nothing.
void CBDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint client = event->position().toPoint();
        const int hit = HitTest(client);
        switch (ReleaseAction(Geometry(), hit, client.x(), client.y())) {
            case FrameAction::Close:
                done(base::IDCANCEL);
                return;
            case FrameAction::Minimise:
                showMinimized();
                return;
            case FrameAction::None:
                break;
        }
    }
    QDialog::mouseReleaseEvent(event);
}

void CBDialog::mouseDoubleClickEvent(QMouseEvent* event) {
    // QWidget's default double click handler calls mousePressEvent, which would start a drag, so
    // hits on the frame must not reach it.
    const int hit = HitTest(event->position().toPoint());
    if (hit == HTCAPTION || hit == HTBORDER) {
        // Never maximises or restores, and does not start a second drag.
        event->accept();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

}  // namespace kelvo::skin
