#pragma once

// Small values that tell their listeners when they change, for state that several views
// share without going through the store (the selected inbox filter, the studio section,
// the window's visibility).

#include <QObject>

namespace vek {

// The signal, in a class of its own because moc does not read class templates.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

template <typename T>
class ValueNotifier final : public Notifier {
public:
    explicit ValueNotifier(T value = T(), QObject *parent = nullptr)
        : Notifier(parent)
        , m_value(value)
    {
    }
    T value() const { return m_value; }
    void set(T value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT changed();
    }

private:
    T m_value;
};

using IntNotifier = ValueNotifier<int>;
using BoolNotifier = ValueNotifier<bool>;

} // namespace vek
