#include "TreeBranchStyle.h"

#include <QPainter>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace kelvo::skin {

namespace {

// The box of a header that has children, in window pixels: its side, and
// the length of the arms of its sign.
constexpr int kBoxSide = 9;
constexpr int kBoxReach = kBoxSide / 2;
constexpr int kSignReach = 2;

// Device pixels per window pixel the painter draws at.
qreal PaintRatio(const QPainter& painter) {
    const QTransform& transform = painter.deviceTransform();
    return std::max<qreal>(1.0, std::hypot(transform.m11(), transform.m12()));
}

// The box over the window pixels `box`, drawn in the device pixels it is
// painted on: its frame one device pixel wide, as fine as the line can be
// (one window pixel where the two are the same), and the sign as thick as
// the dotted lines, on their middle.
void DrawBox(QPainter& painter, const QRect& box, bool open, const QColor& frame,
             const QColor& sign) {
    const qreal dot = 1.0 / PaintRatio(painter);
    const QRectF outer(box);
    painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), dot), frame);
    painter.fillRect(QRectF(outer.left(), outer.bottom() - dot, outer.width(), dot), frame);
    const qreal side = outer.height() - 2 * dot;
    painter.fillRect(QRectF(outer.left(), outer.top() + dot, dot, side), frame);
    painter.fillRect(QRectF(outer.right() - dot, outer.top() + dot, dot, side), frame);
    const QPoint centre = box.center();
    painter.fillRect(centre.x() - kSignReach, centre.y(), 2 * kSignReach + 1, 1, sign);
    if (!open) painter.fillRect(centre.x(), centre.y() - kSignReach, 1, 2 * kSignReach + 1, sign);
}

}  // namespace

TreeBranchStyle::TreeBranchStyle(QStyle* base) : QProxyStyle(base) {}

void TreeBranchStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    if (element != PE_IndicatorBranch || option == nullptr || painter == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect cell = option->rect;
    const QPoint mid(cell.x() + cell.width() / 2, cell.y() + cell.height() / 2);
    const bool hasBox = option->state.testFlag(State_Children);
    // The lines end where the box begins.
    const int before = hasBox ? kBoxReach : 0;
    const int after = hasBox ? kBoxReach + 1 : 0;
    const QColor dark = option->palette.color(QPalette::Dark);
    const QBrush dots(dark, Qt::Dense4Pattern);

    if (option->state.testFlag(State_Item)) {
        if (option->direction == Qt::RightToLeft)
            painter->fillRect(cell.left(), mid.y(), mid.x() - before - cell.left(), 1, dots);
        else
            painter->fillRect(mid.x() + after, mid.y(), cell.right() - mid.x() - after + 1, 1,
                              dots);
    }
    if (option->state.testFlag(State_Sibling))
        painter->fillRect(mid.x(), mid.y() + after, 1, cell.bottom() - mid.y() - after + 1, dots);
    if (option->state & (State_Open | State_Children | State_Item | State_Sibling))
        painter->fillRect(mid.x(), cell.top(), 1, mid.y() - before - cell.top(), dots);

    if (!hasBox) return;
    const QRect box(mid.x() - kBoxReach, mid.y() - kBoxReach, kBoxSide, kBoxSide);
    const bool open = option->state.testFlag(State_Open);
    const QColor sign = option->palette.color(QPalette::Text);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    DrawBox(*painter, box, open, dark, sign);
    painter->restore();
}

}  // namespace kelvo::skin
