/*
 * Shows real skinned buttons on a coloured host widget, moves and presses the pointer over them,
 * and reads the result back from grabbed pixels. Each state has a picture of its own flat grey or
 * colour, so a single pixel away from the caption tells which picture was drawn, and counting
 * text-coloured pixels tells the caption's colour. The fixture makes the picture table, loader and
 * host anew for each test, and the Make helpers add a button to the host. Further tests cover the
 * keyboard, the focus mark and how often pictures are loaded.
 */
#include <kelvo/skin/CSkinButton.h>
#include <kelvo/skin/FocusMark.h>
#include <kelvo/skin/SkinBitmaps.h>

#include <QDialog>
#include <QSignalSpy>
#include <QTest>

#include "PixelChecks.h"
#include "TestPictures.h"

using namespace kelvo::skin::testing;

namespace {

// No picture uses this magenta, so finding it in a grab means that the button left that pixel
// unpainted or transparent.
constexpr QRgb kHost = 0xffff00ffu;  // what lies under the button
constexpr QRgb kNormal = 0xff808080u;
constexpr QRgb kDisabled = 0xffc8c8c8u;
constexpr QRgb kPressed = 0xff1e1e1eu;
constexpr QRgb kHover = 0xff3c3c3cu;
constexpr QRgb kPageNormal = 0xff646464u;
constexpr QRgb kPageHover = 0xff007800u;
constexpr QRgb kPageLatched = 0xff000078u;
constexpr QRgb kPageDisabled = 0xff969696u;
constexpr QRgb kTextNormal = 0xffeaeaeau;
constexpr QRgb kWhite = 0xffffffffu;

// The two places do not overlap, as the action button ends at row 40 and the page button starts at
// 50, and both fit in the 240 by 170 host.
const QRect kAction(10, 10, 93, 30);
const QRect kPage(10, 50, 217, 110);

}  // namespace

class SkinButtonTest : public QObject {
    Q_OBJECT

private:
    PictureTable table;
    std::unique_ptr<kelvo::skin::ScopedBitmapLoader> loader;
    std::unique_ptr<QWidget> host;

    // The button belongs to the host widget, which deletes it when the host goes, so callers keep
    // a plain pointer. The latched number is not set, since this style does not use it.
    kelvo::skin::CSkinButton* MakeAction(const QString& text) {
        auto* button = new kelvo::skin::CSkinButton(host.get());
        button->SetDrawStyle(kelvo::skin::kActionButtonStyle);
        button->m_nNormalId = 195;
        button->m_nHoverId = 198;
        button->m_nPressedId = 197;
        button->m_nDisabledId = 196;
        button->setText(text);
        button->setGeometry(kAction);
        button->show();
        return button;
    }
    // The hover number is a parameter so that a test can pass 0 for a page without a hover
    // picture. The pressed number is the same as the latched one, 193, yet a press on an unlatched
    // page still shows the normal picture.
    kelvo::skin::CSkinButton* MakePage(const QString& text, int hoverId) {
        auto* button = new kelvo::skin::CSkinButton(host.get());
        button->SetDrawStyle(kelvo::skin::kPageButtonStyle);
        button->m_nNormalId = 191;
        button->m_nLatchedId = 193;
        button->m_nHoverId = hoverId;
        button->m_nPressedId = 193;
        button->m_nDisabledId = 192;
        button->setText(text);
        button->setGeometry(kPage);
        button->show();
        return button;
    }
    // The whole host is grabbed and then cut to the button's place. That way the host's colour
    // shows through transparent corners, and pixel positions in the result are the button's own
    // coordinates.
    QImage GrabButton(const QRect& where) { return Grab(*host).copy(where); }
    // Hovering does not begin at once with the move, so this waits, running the event loop, until
    // the button reports it. Grabbing straight after Move could still show the normal picture.
    static void RestOn(kelvo::skin::CSkinButton* button, QPoint p) {
        Move(button, p);
        QTRY_VERIFY(button->IsHovering());
    }

private slots:
    void init() {
        table = {};
        // The action pictures are capsules with transparent corners and the page pictures are
        // filled rectangles. Sizes match the button places, so positions in a picture and in the
        // button are the same.
        table.pictures = {
            {195, Capsule(93, 30, kNormal)},      {196, Capsule(93, 30, kDisabled)},
            {197, Capsule(93, 30, kPressed)},     {198, Capsule(93, 30, kHover)},
            {191, Solid(217, 110, kPageNormal)},  {194, Solid(217, 110, kPageHover)},
            {193, Solid(217, 110, kPageLatched)}, {192, Solid(217, 110, kPageDisabled)}};
        loader = std::make_unique<kelvo::skin::ScopedBitmapLoader>(
            [this](int id) { return table.Load(id); });
        host = std::make_unique<QWidget>();
        host->resize(240, 170);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(kHost));
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        host->show();
        // Pixels are only compared once the host is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }
    // The host and its buttons go before the loader, because a button asks the loader for its
    // picture when it paints.
    void cleanup() {
        host.reset();
        loader.reset();
    }

    void transparentCornersShowWhatLiesUnder() {
        MakeAction(QStringLiteral("OK"));
        const QImage image = GrabButton(kAction);
        QCOMPARE(At(image, 0, 0), kHost);
        QCOMPARE(At(image, 92, 29), kHost);
        // Two pixels along in the top row the capsule has already begun, so only the outermost
        // corner is see-through.
        QCOMPARE(At(image, 2, 0), kNormal);
        QCOMPARE(At(image, 4, 15), kNormal);
    }

    void normalActionButtonHasLightGreyText() {
        kelvo::skin::CSkinButton* button = MakeAction(QStringLiteral("OK"));
        QVERIFY(!button->IsHovering());
        const QImage image = GrabButton(kAction);
        // The caption is antialiased, so only some of its pixels have the exact colour. A low
        // threshold is enough to show that it was drawn in light grey.
        QVERIFY(CountColour(image, image.rect(), kTextNormal) > 5);
        QCOMPARE(CountColour(image, image.rect(), kWhite), 0);
    }

    void restingPointerLightsTheButtonUntilItLeaves() {
        kelvo::skin::CSkinButton* button = MakeAction(QStringLiteral("OK"));
        RestOn(button, {40, 15});
        QImage image = GrabButton(kAction);
        QCOMPARE(At(image, 4, 15), kHover);
        QVERIFY(CountColour(image, image.rect(), kWhite) > 5);

        // The leave event is sent by hand, as moves made by the test do not take a real pointer
        // off the button. It must end both the hover and the tracking.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QVERIFY(!button->IsHovering());
        QVERIFY(!button->IsTracking());
        image = GrabButton(kAction);
        QCOMPARE(At(image, 4, 15), kNormal);
        QCOMPARE(CountColour(image, image.rect(), kWhite), 0);
    }

    void sweepingAcrossDoesNotLightUp() {
        kelvo::skin::CSkinButton* button = MakeAction(QStringLiteral("OK"));
        // The moves follow each other without the event loop running between them, from 0 to 90 in
        // steps of 6, so the pointer never comes to rest.
        for (int x = 0; x < 93; x += 6) Move(button, {x, 15});
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        // The wait gives a hover still pending from the sweep the chance to show up wrongly.
        // Without it the check would pass too early.
        QTest::qWait(20);
        QVERIFY(!button->IsHovering());
        QCOMPARE(At(GrabButton(kAction), 4, 15), kNormal);
    }

    void pressedShowsPressedPictureWithShiftedWhiteText() {
        kelvo::skin::CSkinButton* button = MakeAction(QStringLiteral("OK"));
        QSignalSpy clicked(button, &QPushButton::clicked);
        RestOn(button, {40, 15});
        // The hovered caption is white as well, so its extent can be compared directly with that
        // of the pressed one.
        const QRect hoverText = Extent(GrabButton(kAction), QRect(0, 0, 93, 30), Bright);
        Press(button, {40, 15});
        const QImage pressed = GrabButton(kAction);
        QCOMPARE(At(pressed, 4, 15), kPressed);
        QVERIFY(CountColour(pressed, pressed.rect(), kWhite) > 5);
        // Same size, one pixel right and one down: the text moves with the press and is neither
        // cut nor laid out anew.
        QCOMPARE(Extent(pressed, pressed.rect(), Bright), hoverText.translated(1, 1));

        Release(button, {40, 15});
        QCOMPARE(clicked.count(), 1);
        // The pointer is still over the button after the release, so the hover look returns
        // without another move.
        QVERIFY(button->IsHovering());
        QCOMPARE(At(GrabButton(kAction), 4, 15), kHover);
    }

    void disabledKeepsItsPictureAndLightGreyText() {
        kelvo::skin::CSkinButton* button = MakeAction(QStringLiteral("OK"));
        // The button is lit before it is disabled, so the test also covers a hover left over from
        // before. The move and the wait then try to light it again.
        RestOn(button, {40, 15});
        button->setEnabled(false);
        Move(button, {41, 15});
        QTest::qWait(10);
        const QImage image = GrabButton(kAction);
        QCOMPARE(At(image, 4, 15), kDisabled);
        QVERIFY(CountColour(image, image.rect(), kTextNormal) > 5);
        QCOMPARE(CountColour(image, image.rect(), kWhite), 0);
    }

    void longCaptionEndsWithDots() {
        // Twenty wide letters cannot fit in 93 pixels, so the caption has to be shortened.
        MakeAction(QString(20, QLatin1Char('W')));
        const QImage image = GrabButton(kAction);
        QVERIFY(EndsWithDots(image, image.rect()));
    }

    void missingPictureDrawsNothing() {
        kelvo::skin::CSkinButton* button = MakeAction(QStringLiteral("OK"));
        // This number is not in the table. All 93 * 30 pixels must then keep the host's colour,
        // which means that the caption is left out along with the picture.
        button->m_nNormalId = 999;
        const QImage image = GrabButton(kAction);
        QCOMPARE(CountColour(image, image.rect(), kHost), 93 * 30);
    }

    void hiddenButtonDoesNotPaint() {
        kelvo::skin::CSkinButton* button = MakeAction(QStringLiteral("OK"));
        button->hide();
        // Grabbing a hidden widget still asks it to render itself, so the button has to refuse on
        // its own account.
        const QImage image = button->grab().toImage();
        QCOMPARE(CountColour(image, image.rect(), kNormal), 0);
        // The load count shows that the button gives up before it even fetches the picture.
        QVERIFY(table.loads[195] == 0);
    }

    void enterPressesOnlyTheFocusedButton() {
        QDialog dialog;
        auto* button = new kelvo::skin::CSkinButton(&dialog);
        button->setText(QStringLiteral("Set"));
        // One spy counts through the whole test, so each expected count includes the clicks before
        // it.
        QSignalSpy clicked(button, &QPushButton::clicked);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        button->setFocus();
        // Never the dialog's default button: Enter to the dialog does nothing.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(clicked.count(), 0);
        // Sent to the button itself, Return, the keypad's Enter and Space each add exactly one
        // click.
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        QTest::keyClick(button, Qt::Key_Enter);
        QCOMPARE(clicked.count(), 2);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicked.count(), 3);
        button->setEnabled(false);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked.count(), 3);
        // The dialog must still be open, as none of these keys may accept or close it.
        QVERIFY(dialog.isVisible());
    }

    void keyboardFocusDrawsAMarkInsideThePicture_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("action") << kelvo::skin::kActionButtonStyle;
        QTest::newRow("page") << kelvo::skin::kPageButtonStyle;
    }
    void keyboardFocusDrawsAMarkInsideThePicture() {
        QFETCH(int, style);
        const bool page = style == kelvo::skin::kPageButtonStyle;
        // Page and action buttons are both tried because FocusMarkRect depends on the style. The
        // action button has no caption here.
        kelvo::skin::CSkinButton* button =
            page ? MakePage(QStringLiteral("Backup Contacts"), 194) : MakeAction(QString());
        const QRect where = page ? kPage : kAction;
        const QImage before = GrabButton(where);
        // The reason matters: the mark appears for focus gained with Tab but not for focus gained
        // with the mouse.
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->ShowsFocusMark());
        const QImage focused = GrabButton(where);
        // The rectangle is in button coordinates, the same as those of the grabbed image, so the
        // two can be compared pixel by pixel.
        const QRect mark = kelvo::skin::FocusMarkRect(style, button->rect());
        int changed = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (At(before, x, y) == At(focused, x, y)) continue;
                ++changed;
                // Only the dotted border of the mark's rectangle changes.
                const bool onBorder =
                    mark.contains(x, y) && !mark.adjusted(1, 1, -1, -1).contains(x, y);
                // The first changed pixel off the one-pixel border stops the test and names its
                // place. This also shows that neither caption nor picture changes with focus.
                QVERIFY2(onBorder, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
        // The lower bound keeps the test from passing when no mark, or only a scrap of one, is
        // drawn.
        QVERIFY(changed > 50);
        // Dark dots on the light picture and light ones on the dark: both show.
        QVERIFY(CountColour(focused, mark, kelvo::skin::kFocusDotDark) > 20);
        QVERIFY(CountColour(focused, mark, kelvo::skin::kFocusDotLight) > 20);
        button->clearFocus();
        // Losing focus must remove every dot, so the whole image has to equal the one from before.
        QCOMPARE(GrabButton(where), before);
    }

    void focusFromAClickDrawsNoMark() {
        kelvo::skin::CSkinButton* button = MakeAction(QStringLiteral("OK"));
        const QImage before = GrabButton(kAction);
        button->setFocus(Qt::MouseFocusReason);
        // The button does have the focus, so the missing mark comes from how the focus arrived.
        QVERIFY(button->hasFocus());
        QVERIFY(!button->ShowsFocusMark());
        QCOMPARE(GrabButton(kAction), before);
    }

    void pagePictureByState_data() {
        QTest::addColumn<bool>("latched");
        QTest::addColumn<int>("hoverId");
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QRgb>("picture");
        QTest::addColumn<QRgb>("text");
        // Each row gives latched, hover picture number, hover, pressed, then the expected picture
        // and text colour. Latched wins over hover and press. Without a hover picture the normal
        // one stays, yet the caption still turns white.
        QTest::newRow("normal") << false << 194 << false << false << kPageNormal << kTextNormal;
        QTest::newRow("hover") << false << 194 << true << false << kPageHover << kWhite;
        QTest::newRow("pressed keeps normal")
            << false << 194 << false << true << kPageNormal << kTextNormal;
        QTest::newRow("latched") << true << 194 << false << false << kPageLatched << kWhite;
        QTest::newRow("latched hovered") << true << 194 << true << false << kPageLatched << kWhite;
        QTest::newRow("latched pressed") << true << 194 << true << true << kPageLatched << kWhite;
        QTest::newRow("no hover picture") << false << 0 << true << false << kPageNormal << kWhite;
    }
    void pagePictureByState() {
        QFETCH(bool, latched);
        QFETCH(int, hoverId);
        QFETCH(bool, hover);
        QFETCH(bool, pressed);
        QFETCH(QRgb, picture);
        QFETCH(QRgb, text);
        kelvo::skin::CSkinButton* button = MakePage(QStringLiteral("Backup Contacts"), hoverId);
        // The latch is a plain field, so setting it does not repaint by itself; the test asks for
        // the update.
        button->m_bLatched = latched;
        button->update();
        // Hover comes before the press, as with a real pointer. The row that is pressed without
        // hover sends the press alone.
        if (hover) RestOn(button, {100, 40});
        if (pressed) Press(button, {100, 40});
        const QImage image = GrabButton(kPage);
        // Pixel 3,3 lies far above the caption band, so it shows the bare picture.
        QCOMPARE(At(image, 3, 3), picture);
        QVERIFY(CountColour(image, image.rect(), text) > 5);
        // Light grey text can never blend into pure white.
        if (text == kTextNormal) QCOMPARE(CountColour(image, image.rect(), kWhite), 0);
        // The caption runs along the bottom, 25 to 5 pixels above the edge.
        const int shift = pressed ? 1 : 0;
        // The band covers rows 85 to 104, or 86 to 105 while pressed, and must enclose all the
        // bright caption pixels.
        const QRect band(0, 85 + shift, 217, 20);
        const QRect lit = Extent(image, image.rect(), Bright);
        QVERIFY2(band.contains(lit), qPrintable(QStringLiteral("text at %1,%2 %3x%4")
                                                    .arg(lit.x())
                                                    .arg(lit.y())
                                                    .arg(lit.width())
                                                    .arg(lit.height())));
    }

    void pageButtonDisabledKeepsNormalPicture() {
        // Number 216 has no picture in the table, which does not matter as the button is not
        // hovered. The disabled picture 192 does exist, and must not be chosen.
        kelvo::skin::CSkinButton* button = MakePage(QStringLiteral("Network Settings"), 216);
        button->setEnabled(false);
        QCOMPARE(At(GrabButton(kPage), 3, 3), kPageNormal);
    }

    void eachPaintLoadsItsPictureAgain() {
        MakeAction(QStringLiteral("OK"));
        GrabButton(kAction);
        // The baseline is taken after one grab, because showing the button may already have
        // painted it some number of times. From there one more grab must mean exactly one more
        // load, so the button keeps no picture between paints.
        const int loads = table.loads[195];
        GrabButton(kAction);
        QCOMPARE(table.loads[195], loads + 1);
    }
};

QTEST_MAIN(SkinButtonTest)
#include "skin_button_test.moc"
