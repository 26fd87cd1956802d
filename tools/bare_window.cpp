// A bare Qt window of the program's size, for comparing start-up times: run it and
// "vekmora --sample" with --quit-after-first-frame under one display and time both.

#include "first_frame.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Vekmora")));
    window.resize(1324, 828);
    window.show();
    vekmora::FirstFrameQuit::watch(window, app.arguments());
    return app.exec();
}
