// Shows each skinned control: a 320 x 240 dialog frame with action buttons,
// and a 640 x 480 frame with page buttons and the check tree.
//   skin_demo             shows the windows
//   skin_demo --grab DIR  saves pictures of them and of every button state

#include <kelvo/skin/CBDialog.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CSkinButton.h>
#include <kelvo/skin/CTreeItemStore.h>
#include <kelvo/skin/SkinBitmaps.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <cstdio>

#include "DemoPictures.h"

namespace {

// Makes an action button for its four picture states. The latched id stays 0, since only page
// buttons use it. The parent owns the button, so callers keep the pointer without deleting it.
kelvo::skin::CSkinButton* ActionButton(QWidget* parent, const QString& text, QRect where) {
    auto* button = new kelvo::skin::CSkinButton(parent);
    button->SetDrawStyle(kelvo::skin::kActionButtonStyle);
    button->m_nNormalId = 195;
    button->m_nHoverId = 198;
    button->m_nPressedId = 197;
    button->m_nDisabledId = 196;
    button->setText(text);
    button->setGeometry(where);
    return button;
}

// The order of ids is normal, latched, hover, pressed, disabled, and a swapped entry would show
// the wrong picture with no error. Each button is 110 pixels high, so buttons stack without a gap
// when y grows by 110: 27, 137, 247.
kelvo::skin::CSkinButton* PageButton(QWidget* parent, const QString& text, int y,
                                     const int ids[5]) {
    auto* button = new kelvo::skin::CSkinButton(parent);
    button->SetDrawStyle(kelvo::skin::kPageButtonStyle);
    button->m_nNormalId = ids[0];
    button->m_nLatchedId = ids[1];
    button->m_nHoverId = ids[2];
    button->m_nPressedId = ids[3];
    button->m_nDisabledId = ids[4];
    button->setText(text);
    button->setGeometry(2, y, 217, 110);
    return button;
}

class MessageFrame : public kelvo::skin::CBDialog {
public:
    MessageFrame() : kelvo::skin::CBDialog() {
        SetDialogSize(320, 240);
        SetCaptionButtonPos(292, 3);
        SetBackgroundBitmap(kelvo::skin::kBitmapDialogBackground);
        SetCaption(QStringLiteral("Kelvo Assistant"));
        auto* text = new QLabel(QStringLiteral("Backup Complete"), this);
        text->setGeometry(25, 80, 270, 40);
        m_ok = ActionButton(this, QStringLiteral("OK"), {60, 190, 93, 30});
        m_cancel = ActionButton(this, QStringLiteral("Cancel"), {167, 190, 93, 30});
    }
    kelvo::skin::CSkinButton* m_ok;
    kelvo::skin::CSkinButton* m_cancel;
};

class MainFrame : public kelvo::skin::CBDialog {
public:
    MainFrame() : kelvo::skin::CBDialog() {
        // Must come before SetCaptionButtonPos, which derives the minimise rectangle from the
        // close button only with this flag set. With close at x = 612, minimise starts at 612 - 23
        // = 589.
        m_bMinimize = true;
        SetDialogSize(640, 480);
        SetCaptionButtonPos(612, 3);
        SetBackgroundBitmap(kelvo::skin::kBitmapMainBackground);
        SetCaption(QStringLiteral("Handwell"));
        // In each row the second and fourth ids are equal, so a latched page button looks the same
        // as a pressed one.
        static const int backup[5] = {191, 193, 194, 193, 192};
        static const int restore[5] = {225, 227, 214, 227, 226};
        static const int network[5] = {212, 202, 216, 202, 213};
        m_pages[0] = PageButton(this, QStringLiteral("Backup Contacts"), 27, backup);
        m_pages[1] = PageButton(this, QStringLiteral("Restore Contacts"), 137, restore);
        m_pages[2] = PageButton(this, QStringLiteral("Network Settings"), 247, network);
        // Needs no update() here because the window has not been shown yet.
        m_pages[2]->m_bLatched = true;
        m_set = ActionButton(this, QStringLiteral("Set"), {509, 424, 93, 30});

        const char* operators[] = {"BeeLine",     "Megafon Moscow", "Megafon Moscow Lite",
                                   "Megafon SPB", "MTS Moscow",     "MTS SPB"};
        // This overload takes no key, which makes the record a header that cannot be checked.
        // Without a leading tab it sits at depth 0.
        m_store.AddItem(QStringLiteral("Russia"), 231, 231);
        for (int i = 0; i < 6; ++i) {
            const QString key = QStringLiteral("Item_0_%1").arg(i);
            // A 0 enters the key as checkable but unchecked.
            m_store.m_checkMap[key] = 0;
            // The tab puts the item at depth 1, under "Russia". 232 is the checked picture and 233
            // the unchecked one.
            m_store.AddItem(key, QStringLiteral("\t") + QString::fromLatin1(operators[i]), 232,
                            233);
        }
        m_tree = new kelvo::skin::CCheckTreeCtrl(this);
        m_tree->setGeometry(246, 105, 368, 305);
        m_tree->m_pStore = &m_store;
        // Needs the store pointer set and the store filled, because it inserts the records the
        // store holds at this moment.
        m_tree->BuildTree();
        m_set->setEnabled(false);
        // The checked key already names the new state when SelChanged arrives. Checking an item
        // therefore enables Set, and unchecking it leaves the key empty and disables Set again.
        QObject::connect(m_tree, &kelvo::skin::CCheckTreeCtrl::SelChanged, m_set,
                         [this] { m_set->setEnabled(!m_tree->m_strCheckedKey.isEmpty()); });
    }
    kelvo::skin::CSkinButton* m_pages[3];
    kelvo::skin::CSkinButton* m_set;
    kelvo::skin::CTreeItemStore m_store;
    kelvo::skin::CCheckTreeCtrl* m_tree;
};

// Delivers a mouse event directly, so its handlers have run when this returns. The held buttons
// include the button only for a press; on a release it is already up, and a move here is made with
// none down. pos is in the widget's own coordinates.
void Send(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button) {
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                                       : Qt::MouseButtons(Qt::NoButton),
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The hover picture appears only after a timer has run, so one move event is not enough: the event
// loop has to turn until the button reports hovering. Gives up after 2000 ms and returns false.
bool RestOn(kelvo::skin::CSkinButton* button) {
    Send(button, QEvent::MouseMove, button->rect().center(), Qt::NoButton);
    const QDeadlineTimer deadline(2000);
    while (!button->IsHovering() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return button->IsHovering();
}

void Leave(kelvo::skin::CSkinButton* button) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
}

class Grabber {
public:
    // mkpath(".") creates the folder itself, with any missing parents.
    explicit Grabber(const QString& folder) : m_dir(folder) { m_dir.mkpath(QStringLiteral(".")); }

    // area is in window coordinates. A failed picture is reported and remembered, but the run goes
    // on to the remaining ones.
    void Save(QWidget& window, const QRect& area, const QString& name) {
        const QImage image = window.grab(area).toImage();
        const QString path = m_dir.filePath(name + QStringLiteral(".png"));
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(path));
            m_bOk = false;
        }
    }
    void Fail(const char* what) {
        std::fprintf(stderr, "%s\n", what);
        m_bOk = false;
    }
    bool Ok() const { return m_bOk; }

private:
    QDir m_dir;
    bool m_bOk = true;
};

int GrabAll(const QString& folder) {
    Grabber grabber(folder);
    MessageFrame message;
    message.show();
    QApplication::processEvents();
    grabber.Save(message, message.rect(), QStringLiteral("frame-320x240"));

    kelvo::skin::CSkinButton* ok = message.m_ok;
    // geometry() is relative to the dialog, as Save expects; rect() would start at 0,0 and cut out
    // the wrong part.
    const QRect area = ok->geometry();
    grabber.Save(message, area, QStringLiteral("button-normal"));
    if (!RestOn(ok)) grabber.Fail("the button did not light up");
    grabber.Save(message, area, QStringLiteral("button-hover"));
    Send(ok, QEvent::MouseButtonPress, ok->rect().center(), Qt::LeftButton);
    grabber.Save(message, area, QStringLiteral("button-pressed"));
    Send(ok, QEvent::MouseButtonRelease, ok->rect().center(), Qt::LeftButton);
    // Ends the hover state before the button is disabled and later shown again in the whole-frame
    // picture.
    Leave(ok);
    ok->setEnabled(false);
    grabber.Save(message, area, QStringLiteral("button-disabled"));
    ok->setEnabled(true);
    // The close button lit by the pointer.
    Send(&message, QEvent::MouseMove, {300, 12}, Qt::NoButton);
    // The close button covers x 292 to 312 and y 3 to 23, so the point (300, 12) lies inside it.
    grabber.Save(message, message.rect(), QStringLiteral("frame-320x240-close-hover"));

    MainFrame main;
    main.show();
    QApplication::processEvents();
    grabber.Save(main, main.rect(), QStringLiteral("main-640x480"));
    kelvo::skin::CSkinButton* page = main.m_pages[0];
    grabber.Save(main, page->geometry(), QStringLiteral("page-normal"));
    if (!RestOn(page)) grabber.Fail("the page button did not light up");
    grabber.Save(main, page->geometry(), QStringLiteral("page-hover"));
    Leave(page);
    // Set without update(), as grabbing the window paints it afresh.
    page->m_bLatched = true;
    grabber.Save(main, page->geometry(), QStringLiteral("page-latched"));
    page->m_bLatched = false;

    kelvo::skin::CCheckTreeCtrl* tree = main.m_tree;
    // Child 5 of the header is the last operator added, with key Item_0_5.
    QTreeWidgetItem* mtsSpb = tree->topLevelItem(0)->child(5);
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // tree.
    const QPoint box = tree->ItemIconRect(mtsSpb).center();
    Send(tree->viewport(), QEvent::MouseButtonPress, box, Qt::LeftButton);
    Send(tree->viewport(), QEvent::MouseButtonRelease, box, Qt::LeftButton);
    if (tree->m_strCheckedKey != QStringLiteral("Item_0_5"))
        grabber.Fail("the click did not check MTS SPB");
    grabber.Save(main, tree->geometry(), QStringLiteral("tree-checked"));
    // The whole frame also shows Set enabled once the item is checked.
    grabber.Save(main, main.rect(), QStringLiteral("main-640x480-checked"));
    return grabber.Ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without the program's own bitmaps, plain stand-ins show the layout.
    if (kelvo::skin::LoadSkinBitmap(kelvo::skin::kBitmapDialogBackground).isNull())
        kelvo::skin::SetBitmapLoader(DemoPicture);

    const QStringList args = QApplication::arguments();
    const qsizetype grab = args.indexOf(QStringLiteral("--grab"));
    if (grab >= 0) {
        // --grab as the last argument has no folder after it. Exit code 2 marks wrong usage, while
        // GrabAll returns 1 for a failed check or picture.
        if (grab + 1 >= args.size()) {
            std::fprintf(stderr, "usage: skin_demo [--grab DIR]\n");
            return 2;
        }
        return GrabAll(args.at(grab + 1));
    }
    MessageFrame message;
    MainFrame main;
    main.show();
    message.show();
    return QApplication::exec();
}
