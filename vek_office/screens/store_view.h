#pragma once

// How a screen follows the store.
//
// The store tells its listeners once per burst of changes (VekStore::changed). A screen
// does not tear its widgets down and build them again on that signal: it updates them in
// place (texts, counts, which widgets show, which page of a stack is current), so focus,
// typed text, scroll positions and the widget that is handling a click all survive.
// A widget that has to go is removed with deleteLater(), never inside its own handler.
//
// The usual shape of a screen:
//
//     class InboxTab : public QWidget, public StoreView {
//     public:
//         InboxTab(VekStore &store, QWidget *parent = nullptr)
//             : QWidget(parent), StoreView(store)
//         {
//             ...build the widgets once...
//             followStore(this); // refresh() now and after every change
//         }
//     protected:
//         void refresh() override { ...put the store's values into the widgets... }
//     };

#include <QObject>

namespace vek {

class VekStore;

class StoreView {
public:
    VekStore &store() const { return m_store; }

protected:
    explicit StoreView(VekStore &store)
        : m_store(store)
    {
    }
    virtual ~StoreView() = default;
    StoreView(const StoreView &) = delete;
    StoreView &operator=(const StoreView &) = delete;

    // Puts the store's current values into the screen's widgets.
    virtual void refresh() = 0;

    // Call at the end of the constructor: runs refresh() now and on every change of the
    // store for as long as self lives.
    void followStore(QObject *self);

private:
    VekStore &m_store;
};

} // namespace vek
