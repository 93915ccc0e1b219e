#pragma once
// What the dialog tests share: a QApplication with the program's fonts and
// bitmaps, waiting on the event loop, and grabbing windows to images.

#include <gtest/gtest.h>
#include <kelvo/resources/Bitmaps.h>
#include <kelvo/resources/Fonts.h>
#include <kelvo/skin/SkinBitmaps.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <QWidget>
#include <functional>

namespace kelvo::app::testing {

// In the build tree, beside the tests, to be looked at after a run.
inline const QString kGrabFolder = QStringLiteral(QT_TESTCASE_BUILDDIR "/grabs/dialogs");

// Processes events until the condition holds; false when it never did.
// Generous by design: it only bounds a test that would otherwise hang.
inline bool WaitUntil(const std::function<bool()>& condition, int limitMs = 30000) {
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

inline void SaveGrab(const QImage& image, const QString& name,
                     const QString& folder = kGrabFolder) {
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")))
        << name.toStdString();
}

inline void SaveGrab(QWidget& widget, const QString& name) {
    SaveGrab(widget.grab().toImage(), name);
}

// main() of a dialog test: offscreen unless told otherwise. beforeTests runs
// once the application, its fonts and its bitmaps are there.
inline int RunDialogTests(int argc, char** argv, const std::function<void()>& beforeTests = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    resources::InstallStandInFonts();
    const skin::ScopedBitmapLoader bitmaps(
        [](int id) { return resources::LoadBitmapForScreen(id); });
    if (beforeTests) {
        beforeTests();
    }
    return RUN_ALL_TESTS();
}

}  // namespace kelvo::app::testing
