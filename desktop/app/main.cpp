// KelvoAssistant: back up and restore a handheld's contacts, and put an
// operator's network settings on it.

#include <QApplication>
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CDesktopApp.h"
#include "StartLine.h"

namespace {

QtMessageHandler g_qtMessages = nullptr;
// What Qt's platform plugin said before it gave up.
QString g_platformSaid;

// Which display was asked for, and why it cannot be had.
std::string DisplayProblem() {
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    std::string asked;
    if (!x11.isEmpty()) asked = " " + x11.toStdString();
    if (!wayland.isEmpty()) asked += (asked.empty() ? " " : " or ") + wayland.toStdString();
    if (asked.empty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return ": neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (!g_platformSaid.isEmpty()) return asked + ": " + g_platformSaid.toStdString();
    return asked;
}

// Without a display Qt ends the program with a fatal message (and abort);
// instead, one line says what is wrong and the program ends with 1.
void WhileOpeningTheDisplay(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "KelvoAssistant: cannot open the display%s\n",
                     DisplayProblem().c_str());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    if (context.category != nullptr && std::strncmp(context.category, "qt.qpa", 6) == 0) {
        if (g_platformSaid.isEmpty()) g_platformSaid = message.trimmed();
        return;
    }
    if (g_qtMessages != nullptr) g_qtMessages(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    kelvo::app::StartRequest request;
    // Help and the version need no display: answered before Qt looks for one.
    if (kelvo::app::AsksForHelpOrVersion(std::vector<std::string>(argv + 1, argv + argc))) {
        const std::optional<int> code =
            kelvo::app::ReadStartLine(std::vector<std::string>(argv + 1, argv + argc), request);
        if (code) return *code;
    }
    g_qtMessages = qInstallMessageHandler(WhileOpeningTheDisplay);
    QApplication application(argc, argv);
    qInstallMessageHandler(g_qtMessages);
    // Qt has taken its own options out of argv by now.
    if (const std::optional<int> code =
            kelvo::app::ReadStartLine(std::vector<std::string>(argv + 1, argv + argc), request))
        return *code;
    kelvo::app::CDesktopApp app(QCoreApplication::applicationFilePath());
    app.SetStartRequest(request);
    return app.Run();
}
