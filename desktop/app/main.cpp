// KelvoAssistant: back up and restore a handheld's contacts, and put an
// operator's network settings on it.

#include <QApplication>
#include <string>
#include <vector>

#include "CDesktopApp.h"
#include "StartLine.h"

int main(int argc, char** argv) {
    kelvo::app::StartRequest request;
    // Help and the version need no display: answered before Qt looks for one.
    if (kelvo::app::AsksForHelpOrVersion(std::vector<std::string>(argv + 1, argv + argc))) {
        const std::optional<int> code =
            kelvo::app::ReadStartLine(std::vector<std::string>(argv + 1, argv + argc), request);
        if (code) return *code;
    }
    QApplication application(argc, argv);
    // Qt has taken its own options out of argv by now.
    if (const std::optional<int> code =
            kelvo::app::ReadStartLine(std::vector<std::string>(argv + 1, argv + argc), request))
        return *code;
    kelvo::app::CDesktopApp app(QCoreApplication::applicationFilePath());
    app.SetStartRequest(request);
    return app.Run();
}
