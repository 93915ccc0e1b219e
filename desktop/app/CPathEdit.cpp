/*
 * Shows a read-only path that is shortened to fit while the edit lacks focus and whole once it has
 * it. The shortening happens only at paint time, so text() keeps the full path. Painting and the
 * tooltip both rely on the same width test, and the tooltip is refreshed when the text or the size
 * changes.
 */
#include "CPathEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kelvo::app {

namespace {

// The edit's own margin between its frame and the text, on either side.
constexpr int kTextMargin = 2;

}  // namespace

CPathEdit::CPathEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    connect(this, &QLineEdit::textChanged, this, &CPathEdit::UpdateToolTip);
}

QRect CPathEdit::TextArea() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.adjusted(kTextMargin, 0, -kTextMargin, 0);
}

QString CPathEdit::ElidedText() const {
    const QString path = text();
    const QFontMetrics metrics = fontMetrics();
    const int width = TextArea().width();
    if (metrics.horizontalAdvance(path) <= width) return path;
    // The last folder (or file) whole, after as much of the start as fits.
    const qsizetype end = path.endsWith(u'/') ? path.size() - 1 : path.size();
    // The search starts before a trailing slash: "/home/a/docs/" has end 12 and cut 7, so the tail
    // is "…/docs/".
    const qsizetype cut = path.lastIndexOf(u'/', end - 1);
    if (cut > 0) {
        const QString tail = QChar(0x2026) + path.mid(cut);
        // Measured whole: the parts' widths need not add up to the whole's.
        QString head = path.left(cut);
        while (!head.isEmpty() && metrics.horizontalAdvance(head + tail) > width) head.chop(1);
        // A head of one character or none also means the tail alone may be too wide, so the middle
        // is elided instead.
        if (head.size() > 1) return head + tail;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

QString CPathEdit::ShownText() const { return hasFocus() ? text() : ElidedText(); }

// Compares with ElidedText, not ShownText, so focus doesn't matter; an empty string removes the
// tooltip.
void CPathEdit::UpdateToolTip() { setToolTip(ElidedText() != text() ? text() : QString()); }

void CPathEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    UpdateToolTip();
}

void CPathEdit::paintEvent(QPaintEvent* event) {
    const QString shown = ShownText();
    // The base class must paint whole text, as it draws the cursor and selection.
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(TextArea(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace kelvo::app
