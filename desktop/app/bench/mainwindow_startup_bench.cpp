// Start-up of the main window: from constructing CMainDialog to its first
// painted frame (template controls, layout with measured texts, operator
// tree, catalogue load, first paint), offscreen.
//
//   QT_QPA_PLATFORM=offscreen kelvo_mainwindow_bench

#include <benchmark/benchmark.h>
#include <kelvo/jobs/remote_handheld_link.h>
#include <kelvo/resources/Bitmaps.h>
#include <kelvo/resources/Fonts.h>
#include <kelvo/skin/SkinBitmaps.h>
#include <kelvo/testing/private_home.h>
#include <kelvo/testing/temp_folder.h>

#include <QApplication>
#include <QEvent>
#include <memory>

#include "CMainDialog.h"
#include "ProgramResourceSource.h"

namespace {

// Notes the window's first paint.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return false;
    }
};

void BM_MainWindowToFirstPaint(benchmark::State& state) {
    kelvo::jobs::RemoteHandheldLink handheld(kelvo::app::ProgramResources());
    for (auto _ : state) {
        FirstPaint watcher;
        auto window = std::make_unique<kelvo::app::CMainDialog>(handheld);
        window->installEventFilter(&watcher);
        window->show();
        while (!watcher.painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        state.PauseTiming();
        window->removeEventFilter(&watcher);
        window->reject();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// The run's first window pays for loading fonts, bitmaps and texts; it runs
// once, before the warm windows.
BENCHMARK(BM_MainWindowToFirstPaint)
    ->Name("BM_MainWindowToFirstPaint/cold")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindowToFirstPaint)
    ->Name("BM_MainWindowToFirstPaint/warm")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A profile and data folder of its own, so the user's are never touched.
    const kelvo::testing::TempFolder root("kelvo-window-bench");
    const kelvo::testing::PrivateHome home{root.path()};
    if (!kelvo::testing::MakePrivateHome(home)) return 1;
    kelvo::testing::UsePrivateHome(home);
    qputenv("KELVO_HANDHELD_SOCKET", QByteArray((home.Runtime() / "no-handheld.sock").c_str()));
    QApplication app(argc, argv);
    kelvo::resources::InstallStandInFonts();
    const kelvo::skin::ScopedBitmapLoader bitmaps(
        [](int id) { return kelvo::resources::LoadBitmapImage(id); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
