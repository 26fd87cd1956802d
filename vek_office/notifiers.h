#pragma once

// Small values that tell their listeners when they change, for state that several views
// share without going through the store (the selected inbox filter, the studio section,
// the window's visibility).

#include <QObject>

namespace vek {

class IntNotifier final : public QObject {
    Q_OBJECT
public:
    explicit IntNotifier(int value = 0, QObject *parent = nullptr)
        : QObject(parent)
        , m_value(value)
    {
    }
    int value() const { return m_value; }
    void set(int value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT changed();
    }
Q_SIGNALS:
    void changed();

private:
    int m_value;
};

class BoolNotifier final : public QObject {
    Q_OBJECT
public:
    explicit BoolNotifier(bool value = false, QObject *parent = nullptr)
        : QObject(parent)
        , m_value(value)
    {
    }
    bool value() const { return m_value; }
    void set(bool value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT changed();
    }
Q_SIGNALS:
    void changed();

private:
    bool m_value;
};

} // namespace vek
