#pragma once

#include <QObject>
#include <qcorotask.h>

namespace vek {

// A one-way completion: closed until open() is called, then open for good. Coroutines
// wait on it with a limit measured by the process clock. A waiter whose gate is deleted
// before it opens is never resumed, so a gate lives as long as whoever waits on it.
class Gate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isOpen() const { return m_open; }
    void open();

    // Completes when the gate opens, or after limitMs (no limit when negative).
    // True when the gate is open.
    QCoro::Task<bool> wait(qint64 limitMs = -1);

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

} // namespace vek
