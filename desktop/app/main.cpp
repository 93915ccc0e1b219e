// KelvoAssistant: back up and restore a handheld's contacts, and put an
// operator's network settings on it.

#include <QApplication>

#include "CDesktopApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    kelvo::app::CDesktopApp app(QCoreApplication::applicationFilePath());
    return app.Run();
}
