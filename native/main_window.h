#pragma once

#include <QMainWindow>

namespace vekmora {

// The program's one window. The app fills it; the window keeps its size rules.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace vekmora
