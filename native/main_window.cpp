#include "main_window.h"

namespace vekmora {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setMinimumSize(360, 560);
    resize(1280, 820);
}

} // namespace vekmora
