#pragma once

// The whole window while the store is in setup: the connect start for the store.

#include <QWidget>

namespace vek {

class ConnectStart;
class VekStore;

class ConnectPage final : public QWidget {
    Q_OBJECT
public:
    explicit ConnectPage(VekStore &store, QWidget *parent = nullptr);

    ConnectStart *start() const { return m_start; }

private:
    ConnectStart *m_start;
};

} // namespace vek
