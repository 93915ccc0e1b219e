#pragma once
// The look of the check tree: the classic style, whose branches (the dotted
// lines and the +/- box of a header) the skin draws itself, the box in the
// device pixels it is painted on.

#include <QProxyStyle>

namespace kelvo::skin {

class TreeBranchStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Takes `base`, which draws all else.
    explicit TreeBranchStyle(QStyle* base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace kelvo::skin
