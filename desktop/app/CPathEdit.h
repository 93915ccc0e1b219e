#pragma once
// CPathEdit: a read-only edit for a path. While it has no focus and the
// path is wider than the edit, it shows the path elided in the middle, so
// that both its start and the whole folder at its end stay in view (when
// that folder alone fits), and the whole path is its tooltip. With the focus it shows the whole
// path, to be scrolled and selected. text() is always the whole path.

#include <QLineEdit>

namespace kelvo::app {

class CPathEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CPathEdit(QWidget* parent = nullptr);

    // The text as it is drawn now.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect TextArea() const;
    QString ElidedText() const;
    void UpdateToolTip();
};

}  // namespace kelvo::app
