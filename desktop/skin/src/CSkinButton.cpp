#include <kelvo/skin/CSkinButton.h>
#include <kelvo/skin/FocusMark.h>
#include <kelvo/skin/SkinBitmaps.h>
#include <kelvo/skin/SkinFont.h>
#include <kelvo/skin/SkinImage.h>
#include <kelvo/skin/TextFit.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kelvo::skin {

namespace {

// A skinned button to assistive technologies: a button named by its
// caption that can be pressed; a page button is also checked while it
// stands for the page shown.
class CSkinButtonAccessible : public QAccessibleWidget {
public:
    explicit CSkinButtonAccessible(CSkinButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Button()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = Button()->isDown();
        if (Button()->DrawStyle() == kPageButtonStyle) {
            state.checkable = true;
            state.checked = Button()->m_bLatched;
        }
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // Later, from the event loop: a press may open a modal window,
            // and the caller (across the accessibility bus) must not wait
            // for it to close.
            Button()->animateClick();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    CSkinButton* Button() const { return static_cast<CSkinButton*>(widget()); }
};

QAccessibleInterface* SkinButtonFactory(const QString& className, QObject* object) {
    if (className != QLatin1String(CSkinButton::staticMetaObject.className())) return nullptr;
    auto* button = qobject_cast<CSkinButton*>(object);
    return button != nullptr ? new CSkinButtonAccessible(button) : nullptr;
}

}  // namespace

CSkinButton::CSkinButton(QWidget* parent) : QPushButton(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&SkinButtonFactory);
        return true;
    }();
    (void)factoryInstalled;
    // Moves without a button held start the hover timing.
    setMouseTracking(true);
    // An owner-drawn button is never a dialog's default button.
    setAutoDefault(false);
    setDefault(false);
    m_hoverTimer.setSingleShot(true);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CSkinButton::OnHover);
}

CSkinButton::~CSkinButton() = default;

void CSkinButton::SetDrawStyle(int style) {
    m_nDrawStyle = style;
    update();
}

ButtonState CSkinButton::CurrentState() const {
    ButtonState state;
    state.disabled = !isEnabled();
    state.pressed = isDown();
    state.hover = m_bHover;
    state.latched = m_bLatched;
    return state;
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
    m_bTracking = true;
    // The pointer has not rested yet: hover waits for a pause this long.
    if (!m_bHover) m_hoverTimer.start(kHoverTimeMs);
    QPushButton::mouseMoveEvent(event);
}

void CSkinButton::OnHover() {
    if (!m_bTracking) return;
    m_bHover = true;
    update();
}

void CSkinButton::leaveEvent(QEvent* event) {
    m_hoverTimer.stop();
    m_bTracking = false;
    m_bHover = false;
    update();
    QPushButton::leaveEvent(event);
}

void CSkinButton::changeEvent(QEvent* event) {
    // A disabled button gets no leave report; start the next visit afresh.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_hoverTimer.stop();
        m_bTracking = false;
        m_bHover = false;
    }
    QPushButton::changeEvent(event);
}

void CSkinButton::SetLatched(bool latched) {
    const bool changed = m_bLatched != latched;
    m_bLatched = latched;
    update();
    if (changed) {
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent event(this, checked);
        QAccessible::updateAccessibility(&event);
    }
}

bool CSkinButton::ShowsFocusMark() const { return hasFocus() && !m_bMouseFocus; }

void CSkinButton::keyPressEvent(QKeyEvent* event) {
    // Never a default button, so Enter is this button's own: it presses it
    // as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat() && isEnabled()) click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CSkinButton::focusInEvent(QFocusEvent* event) {
    m_bMouseFocus = event->reason() == Qt::MouseFocusReason;
    QPushButton::focusInEvent(event);
    update();
}

void CSkinButton::focusOutEvent(QFocusEvent* event) {
    m_bMouseFocus = false;
    QPushButton::focusOutEvent(event);
    update();
}

void CSkinButton::paintEvent(QPaintEvent* /*event*/) {
    if (!isVisible()) return;
    const QString caption = text();
    const ButtonState state = CurrentState();
    const ButtonImageIds ids{m_nNormalId, m_nLatchedId, m_nHoverId, m_nPressedId, m_nDisabledId};
    const QImage bitmap = LoadSkinBitmap(ChooseButtonImage(m_nDrawStyle, ids, state));
    if (bitmap.isNull()) return;  // neither picture nor text

    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), WithTransparentColour(bitmap, kButtonTransparent));
    if (ShowsFocusMark()) DrawFocusMark(painter, FocusMarkRect(m_nDrawStyle, rect()));
    if (caption.isEmpty()) return;

    const QRect textRect = ButtonTextRect(m_nDrawStyle, rect(), state);
    const QFont font = MakeSkinFont(ButtonFontHeight(m_nDrawStyle), true);
    const QFontMetrics metrics(font);
    const QString shown = FitWithEllipsis(caption, textRect.width(), [&metrics](const QString& s) {
        return metrics.horizontalAdvance(s);
    });
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(ButtonTextColour(m_nDrawStyle, state)));
    painter.setClipRect(textRect);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

}  // namespace kelvo::skin
