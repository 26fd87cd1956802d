#pragma once

// The app's one page stack: the root screen at the bottom, management pages, chats and
// partner pages pushed above it. A page leaves with pop(); it is deleted later, so a
// page may pop itself from its own button handler. The dialogs and sheets a page opened
// close as it leaves.

#include "vek_office/core/base/notifiers.h"

#include <QList>
#include <QPointer>
#include <QStackedWidget>

#include <functional>

class QAbstractButton;
class QPushButton;

namespace vek {

// Counts pages pushed minus pages popped, for a native tab bar that hides while a page
// covers the root. No view of the app reads it.
class StackObserver final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int depth() const { return m_depth; }
    // Raised by one on every push and pop.
    IntNotifier &changes() { return m_changes; }

    void didPush() { bump(+1); }
    void didPop() { bump(-1); }

private:
    void bump(int delta);

    int m_depth = 0;
    IntNotifier m_changes;
};

namespace NativeTabBar {
// The app's one stack observer, made at first use.
StackObserver &observer();
} // namespace NativeTabBar

// A stack of pages that asks for the room of the page it shows. A plain stack asks for the
// largest of all its pages, and a page behind the shown one keeps the layout of the width
// it last had (a wide layout holds the window wide, so the pages never get the chance to
// take their narrow layout).
class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

class Navigator final : public PageStack {
    Q_OBJECT
public:
    // home is the first page; it never leaves.
    explicit Navigator(QWidget *home, QWidget *parent = nullptr);

    // Shows page above the others. onClosed runs once when the page is popped.
    void push(QWidget *page, std::function<void()> onClosed = {});
    // Removes the top page (never the first).
    void pop();
    // Puts page in the place of the top page (above the first one when none is pushed).
    void replace(QWidget *page);
    // Removes every page above the first one, top first, and closes the dialogs and sheets
    // open over the first one.
    void popToFirst();

    // Pages above the first one.
    int depth() const { return int(m_pages.size()); }
    QWidget *top() const { return currentWidget(); }

    void addObserver(StackObserver *observer);

    // The navigator that holds widget, or nullptr.
    static Navigator *of(const QWidget *widget);
    // The app's one page stack: set by the app's window, read by screens that open pages
    // from outside any page (links, the menu bar, the docked chat); nullptr before that.
    static Navigator *app();
    static void setApp(Navigator *navigator);

Q_SIGNALS:
    void pushed(QWidget *page);
    void popped();

private:
    struct Page {
        QPointer<QWidget> widget;
        std::function<void()> onClosed;
    };
    QList<Page> m_pages;
    QList<QPointer<StackObserver>> m_observers;
};

// The navigator that holds context (or is context), else the app's own one; nullptr when
// there is none.
Navigator *navigatorFor(const QWidget *context);

// A page bar's back button ("Назад"): pops the page from its navigator, also on the
// Back key (see backOnKey).
QPushButton *backButton(QWidget *page);
// The desktop's Back key (Alt+Left) pressed inside page clicks its back button.
void backOnKey(QWidget *page, QAbstractButton *back);

} // namespace vek
