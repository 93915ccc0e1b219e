// KelvoAssistant: back up and restore a handheld's contacts, and put an
// operator's network settings on it.

#include "CDesktopApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    CDesktopApp app(QCoreApplication::applicationFilePath());
    return app.Run();
}
