/*
 * Tests CBDialog by sending mouse and key events straight to a frame and reading back pixels,
 * window state and dialog results. Before a test runs, init() fills a table of flat-coloured
 * pictures and installs a loader that reads from it, so one pixel tells which picture the frame
 * drew. A test then builds a TestFrame, which passes size, button position, background and caption
 * to the base class, and usually shows it before sending events. The loader must be in place
 * before a frame asks for a picture, and cleanup() drops it once the test's local frame is gone.
 */
#include <kelvo/base/dialog_result.h>
#include <kelvo/skin/CBDialog.h>
#include <kelvo/skin/SkinBitmaps.h>

#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "PixelChecks.h"
#include "TestPictures.h"

using namespace kelvo::skin::testing;

namespace {

// The colours carry full alpha because At() forces alpha to 0xff before a comparison.
constexpr QRgb kBand = 0xff141414u;  // caption band of the generated backgrounds
constexpr QRgb kBody = 0xff285a28u;
// None of the button colours passes Bright(): kCloseHover, for example, has only 0x78 = 120 in
// green and blue, under the limit of 150. So Bright() finds caption text and nothing else on the
// frame.
constexpr QRgb kClose = 0xffc80000u;
constexpr QRgb kCloseHover = 0xffff7878u;
constexpr QRgb kMinimise = 0xff0000c8u;
constexpr QRgb kMinimiseHover = 0xff7878ffu;
constexpr QRgb kCaptionText = 0xffeaeaeau;

QImage Background(int width, int height) {
    QImage image = Solid(width, height, kBody);
    // Rows 0 to 26 are band and row 27 is the first body row, the same limit that
    // captionBandDragsTheWindow() checks.
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, kBand);
    return image;
}

// A frame configured the way the program's windows configure theirs.
class TestFrame : public kelvo::skin::CBDialog {
public:
    // buttons is the top left corner of the close button. With {612, 3} and a 21 by 21 picture the
    // button covers columns 612 to 632 and rows 3 to 23.
    TestFrame(int width, int height, QPoint buttons, bool minimise,
              const QString& caption = QString(), QWidget* parent = nullptr)
        : kelvo::skin::CBDialog(parent) {
        m_bMinimize = minimise;
        SetDialogSize(width, height);
        SetCaptionButtonPos(buttons.x(), buttons.y());
        // The table holds backgrounds for 640 by 480 and 320 by 240 only, so a new frame size
        // needs its own picture and id here.
        SetBackgroundBitmap(width == 640 ? 207 : 199);
        SetCaption(caption);
    }
    // Counts the runs of OnInitDialog(), so that a test can tell a second show from a second
    // initialisation.
    int initRuns = 0;

protected:
    bool OnInitDialog() override {
        ++initRuns;
        return kelvo::skin::CBDialog::OnInitDialog();
    }
};

}  // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one and
// each data row. A slot ending in _data only supplies rows to the slot of the same name.
class BDialogTest : public QObject {
    Q_OBJECT

private:
    // Declared before the loader, whose callback reads it through this, so it is destroyed after
    // the loader.
    PictureTable table;
    std::unique_ptr<kelvo::skin::ScopedBitmapLoader> loader;

    // Waits for the window to be exposed, since positions, masks and pixels are read straight
    // afterwards.
    static void Show(QWidget& w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

private slots:
    void init() {
        // Starting from an empty table brings back pictures that an earlier test erased and sets
        // the load counts to zero.
        table = {};
        table.pictures = {{199, Background(320, 240)},     {207, Background(640, 480)},
                          {201, Solid(21, 21, kClose)},    {204, Solid(21, 21, kCloseHover)},
                          {208, Solid(21, 21, kMinimise)}, {211, Solid(21, 21, kMinimiseHover)}};
        // The callback looks in the table at the time of the call, so a test may remove or restore
        // a picture after init().
        loader = std::make_unique<kelvo::skin::ScopedBitmapLoader>(
            [this](int id) { return table.Load(id); });
    }
    void cleanup() { loader.reset(); }

    void paintsBackgroundButtonsAndCaption() {
        TestFrame frame(640, 480, {612, 3}, true, QStringLiteral("Handwell"));
        Show(frame);
        const QImage image = Grab(frame);
        QCOMPARE(image.size(), QSize(640, 480));
        QCOMPARE(At(image, 300, 300), kBody);
        QCOMPARE(At(image, 620, 10), kClose);
        QCOMPARE(At(image, 600, 10), kMinimise);
        QCOMPARE(At(image, 611, 10), kBand);  // the gap between the buttons
        // Smoothed glyph edges blend with the band, so only fully covered pixels have the exact
        // text colour. The check therefore asks for a minimum, not an exact count.
        QVERIFY(CountColour(image, QRect(12, 2, 567, 22), kCaptionText) > 10);
        QCOMPARE(CountPixels(image, QRect(0, 0, 12, 27), Bright), 0);
        QCOMPARE(frame.width(), 640);
        QCOMPARE(frame.height(), 480);
    }

    void longCaptionEndsWithDotsBeforeTheButtons() {
        // Sixty wide letters cannot fit the 270 columns from 12 to 281. Columns 282 to 291, just
        // before the close button at 292, must stay free, while the last 42 text columns must hold
        // something, or a caption cut far too early would pass.
        TestFrame frame(320, 240, {292, 3}, false, QString(60, QLatin1Char('W')));
        Show(frame);
        const QImage image = Grab(frame);
        QCOMPARE(CountPixels(image, QRect(282, 0, 10, 27), Bright), 0);
        QVERIFY(CountPixels(image, QRect(240, 2, 42, 22), Bright) > 0);
        QVERIFY(EndsWithDots(image, QRect(12, 2, 270, 22)));
    }

    void progressFrameHasNoVisibleOrClickableClose() {
        // The button starts at column 320, one past the last column of the frame, so no part of it
        // can be seen or hit. The last column then counts as caption.
        TestFrame frame(320, 240, {320, 3}, false, QStringLiteral("Backup"));
        Show(frame);
        const QImage image = Grab(frame);
        QCOMPARE(CountColour(image, QRect(290, 0, 30, 27), kClose), 0);
        QCOMPARE(frame.HitTest({319, 10}), kelvo::skin::HTCAPTION);
        Click(&frame, {319, 10});
        QVERIFY(frame.isVisible());
    }

    void windowIsCutToRoundedCorners() {
        TestFrame frame(320, 240, {292, 3}, false);
        Show(frame);
        const QRegion shape = frame.mask();
        QVERIFY(!shape.contains(QPoint(0, 0)));
        QVERIFY(!shape.contains(QPoint(319, 0)));
        QVERIFY(!shape.contains(QPoint(0, 239)));
        QVERIFY(!shape.contains(QPoint(319, 239)));
        // These two points limit the size of the cut: it ends before column 6 on the top row and
        // before row 5 on the left edge.
        QVERIFY(shape.contains(QPoint(6, 0)));
        QVERIFY(shape.contains(QPoint(0, 5)));
        QVERIFY(shape.contains(QPoint(160, 120)));
        QVERIFY(shape.contains(QPoint(319, 120)));
        QCOMPARE(shape.boundingRect(), QRect(0, 0, 320, 240));
    }

    void initialisationRunsOnceAndCentres() {
        TestFrame frame(320, 240, {292, 3}, false);
        Show(frame);
        frame.hide();
        Show(frame);
        QCOMPARE(frame.initRuns, 1);
        const QRect screen = frame.screen()->availableGeometry();
        // Centres are whole pixels, and QRect rounds them for even sizes: a width of 320 from 0
        // has its centre at 159. One pixel of difference is allowed for that.
        QVERIFY(qAbs(frame.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(frame.geometry().center().y() - screen.center().y()) <= 1);
    }

    void centresOverItsOwner() {
        QWidget owner;
        owner.setGeometry(40, 30, 640, 480);
        Show(owner);
        TestFrame frame(320, 240, {292, 3}, false, QString(), &owner);
        Show(frame);
        // The owner's centre is taken from frameGeometry(), which includes its title bar and
        // borders.
        const QPoint ownerCentre = owner.frameGeometry().center();
        QVERIFY(qAbs(frame.geometry().center().x() - ownerCentre.x()) <= 1);
        QVERIFY(qAbs(frame.geometry().center().y() - ownerCentre.y()) <= 1);
    }

    // Both buttons give HTBORDER, and the hover picture is chosen anew only when the hit code
    // changes. Grab() paints the frame afresh, so the checks see the state the frame keeps and not
    // old pixels.
    void hoverPictureFollowsHitCodeChanges() {
        TestFrame frame(640, 480, {612, 3}, true);
        Show(frame);
        Move(&frame, {620, 10});
        QImage image = Grab(frame);
        QCOMPARE(At(image, 620, 10), kCloseHover);
        QCOMPARE(At(image, 600, 10), kMinimise);
        QCOMPARE(frame.LastHitCode(), kelvo::skin::HTBORDER);

        // Straight from close onto minimise: same hit code, no redraw.
        Move(&frame, {600, 10});
        image = Grab(frame);
        QCOMPARE(At(image, 620, 10), kCloseHover);
        QCOMPARE(At(image, 600, 10), kMinimise);

        // Through the gap: the code changes twice.
        Move(&frame, {611, 10});
        image = Grab(frame);
        QCOMPARE(At(image, 620, 10), kClose);
        QCOMPARE(At(image, 600, 10), kMinimise);
        Move(&frame, {600, 10});
        image = Grab(frame);
        QCOMPARE(At(image, 620, 10), kClose);
        QCOMPARE(At(image, 600, 10), kMinimiseHover);
    }

    // The move to row 60 leaves both the stored hit code and the hover picture alone. The next
    // move over the band, at column 200, changes the code and clears the hover.
    void hoverStaysWhenLeavingDownIntoClientArea() {
        TestFrame frame(320, 240, {292, 3}, false);
        Show(frame);
        Move(&frame, {300, 10});
        Move(&frame, {300, 60});
        QCOMPARE(frame.LastHitCode(), kelvo::skin::HTBORDER);
        QCOMPARE(At(Grab(frame), 300, 10), kCloseHover);
        Move(&frame, {200, 10});
        QCOMPARE(At(Grab(frame), 300, 10), kClose);
    }

    void closeButtonEndsModalRunWithCancel() {
        TestFrame frame(320, 240, {292, 3}, false);
        // exec() does not return until the dialog ends, so the events are queued first and run
        // inside its event loop.
        QTimer::singleShot(0, &frame, [&frame] {
            Move(&frame, {300, 10});
            Press(&frame, {300, 10});
            Release(&frame, {300, 10});
        });
        QCOMPARE(frame.exec(), kelvo::base::IDCANCEL);
        QVERIFY(!frame.isVisible());
    }

    void releaseAloneDecides_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("closes");
        QTest::newRow("press and release on close") << QPoint(300, 10) << QPoint(300, 10) << true;
        QTest::newRow("press on close, release on band")
            << QPoint(300, 10) << QPoint(100, 10) << false;
        QTest::newRow("press on close, release in client")
            << QPoint(300, 10) << QPoint(300, 100) << false;
        QTest::newRow("press in client, release on close")
            << QPoint(100, 100) << QPoint(300, 10) << true;
        // The button covers columns 292 to 312 and rows 3 to 23, so column 291 and row 24 are the
        // nearest misses.
        QTest::newRow("release just left of close") << QPoint(291, 10) << QPoint(291, 10) << false;
        QTest::newRow("release just below close") << QPoint(300, 24) << QPoint(300, 24) << false;
    }
    void releaseAloneDecides() {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(bool, closes);
        TestFrame frame(320, 240, {292, 3}, false);
        Show(frame);
        Press(&frame, press);
        Release(&frame, release);
        QCOMPARE(!frame.isVisible(), closes);
        if (closes) QCOMPARE(frame.result(), kelvo::base::IDCANCEL);
    }

    void minimiseButtonMinimises() {
        TestFrame frame(640, 480, {612, 3}, true);
        Show(frame);
        Click(&frame, {600, 10});
        // The window system may report the new state later, hence the repeated check. A minimised
        // window still counts as visible in Qt, which tells it apart from a closed one.
        QTRY_VERIFY(frame.windowState() & Qt::WindowMinimized);
        QVERIFY(frame.isVisible());
    }

    void minimiseRectangleIsInertWithoutTheFlag() {
        TestFrame frame(320, 240, {292, 3}, false);
        Show(frame);
        // Column 280 lies 12 left of the close button's corner, just as 600 does from 612 in the
        // frame that has a minimise button.
        Click(&frame, {280, 10});
        QVERIFY(!(frame.windowState() & Qt::WindowMinimized));
        QVERIFY(frame.isVisible());
    }

    void captionBandDragsTheWindow_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("drags");
        QTest::newRow("top row") << QPoint(100, 0) << true;
        QTest::newRow("band") << QPoint(100, 10) << true;
        QTest::newRow("row 26") << QPoint(100, 26) << true;
        QTest::newRow("row 27") << QPoint(100, 27) << false;
        QTest::newRow("close button") << QPoint(300, 10) << false;
        QTest::newRow("gap left of close") << QPoint(291, 10) << true;
    }
    void captionBandDragsTheWindow() {
        QFETCH(QPoint, point);
        QFETCH(bool, drags);
        TestFrame frame(320, 240, {292, 3}, false);
        Show(frame);
        QSignalSpy drag(&frame, &kelvo::skin::CBDialog::CaptionDragStarted);
        Press(&frame, point);
        QCOMPARE(drag.count(), drags ? 1 : 0);
        Release(&frame, point);
        // Only the dragging rows must leave the frame open; the release on the close button hides
        // it.
        QVERIFY(frame.isVisible() || !drags);
    }

    void doubleClickOnBandIsSwallowed() {
        TestFrame frame(640, 480, {612, 3}, true);
        Show(frame);
        QSignalSpy drag(&frame, &kelvo::skin::CBDialog::CaptionDragStarted);
        DoubleClick(&frame, {100, 10});
        QCOMPARE(drag.count(), 0);
        DoubleClick(&frame, {620, 10});
        QCOMPARE(frame.windowState(), Qt::WindowNoState);
        QVERIFY(frame.isVisible());
    }

    void escapeEndsWithCancel() {
        TestFrame frame(320, 240, {292, 3}, false);
        QTimer::singleShot(0, &frame, [&frame] { QTest::keyClick(&frame, Qt::Key_Escape); });
        QCOMPARE(frame.exec(), kelvo::base::IDCANCEL);
    }

    // A failed load is not remembered, so painting tries again; a successful one is kept. Once the
    // picture is back, the first grab adds one load and the second adds none.
    void missingBackgroundIsRetriedThenKept() {
        const QImage background = table.pictures[199];
        table.pictures.erase(199);
        TestFrame frame(320, 240, {292, 3}, false);
        QCOMPARE(At(Grab(frame), 100, 100), 0xff000000u);
        QCOMPARE(At(Grab(frame), 100, 100), 0xff000000u);
        const int failedLoads = table.loads[199];
        QVERIFY(failedLoads >= 2);
        table.pictures[199] = background;
        QCOMPARE(At(Grab(frame), 100, 100), kBody);
        Grab(frame);
        QCOMPARE(table.loads[199], failedLoads + 1);
    }

    // The clickable area does not depend on the picture: the band shows through, yet the click
    // still closes the frame.
    void missingCaptionPictureStillCloses() {
        table.pictures.erase(201);
        TestFrame frame(320, 240, {292, 3}, false);
        Show(frame);
        QCOMPARE(At(Grab(frame), 300, 10), kBand);
        Click(&frame, {300, 10});
        QVERIFY(!frame.isVisible());
        QCOMPARE(frame.result(), kelvo::base::IDCANCEL);
    }

    void captionButtonPicturesLoadedOnce() {
        TestFrame frame(640, 480, {612, 3}, true);
        Show(frame);
        Move(&frame, {620, 10});
        Move(&frame, {100, 10});
        Grab(frame);
        // Picture 211 is counted although the pointer never reaches the minimise button, so the
        // hover pictures are loaded whether or not they are drawn.
        for (int id : {201, 204, 208, 211}) QCOMPARE(table.loads[id], 1);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated moc file has to be included after
// it.
QTEST_MAIN(BDialogTest)
#include "bdialog_test.moc"
