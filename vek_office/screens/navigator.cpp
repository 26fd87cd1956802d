#include "vek_office/screens/navigator.h"

#include "vek_office/gui/icons.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/modal_layer.h"

#include <QLayout>
#include <QShortcut>

#include <algorithm>

namespace vek {

void StackObserver::bump(int delta)
{
    m_depth = std::clamp(m_depth + delta, 0, 1000);
    m_changes.set(m_changes.value() + 1);
}

StackObserver &NativeTabBar::observer()
{
    static StackObserver observer;
    return observer;
}

PageStack::PageStack(QWidget *parent) : QStackedWidget(parent)
{
    // As a window of its own the stack takes no minimum from its pages either.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize PageStack::sizeHint() const
{
    const QWidget *page = currentWidget();
    return page ? page->sizeHint() : QSize();
}

QSize PageStack::minimumSizeHint() const
{
    const QWidget *page = currentWidget();
    return page ? page->minimumSizeHint().expandedTo(page->minimumSize()) : QSize(0, 0);
}

Navigator::Navigator(QWidget *home, QWidget *parent)
    : PageStack(parent)
{
    addWidget(home);
}

void Navigator::push(QWidget *page, std::function<void()> onClosed)
{
    m_pages.append({page, std::move(onClosed)});
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    for (const auto &observer : std::as_const(m_observers)) {
        if (observer)
            observer->didPush();
    }
    Q_EMIT pushed(page);
}

void Navigator::pop()
{
    if (m_pages.isEmpty())
        return;
    Page page = m_pages.takeLast();
    if (page.widget) {
        removeWidget(page.widget);
        page.widget->hide();
        // Its dialogs and sheets leave with it, not when it is deleted later.
        ModalLayer::dismissOver(page.widget);
        page.widget->deleteLater();
    }
    for (const auto &observer : std::as_const(m_observers)) {
        if (observer)
            observer->didPop();
    }
    Q_EMIT popped();
    if (page.onClosed)
        page.onClosed();
}

void Navigator::replace(QWidget *page)
{
    pop();
    push(page);
}

void Navigator::popToFirst()
{
    while (!m_pages.isEmpty())
        pop();
    // Back at the first page, nothing stays open over it either.
    ModalLayer::dismissOver(this);
}

void Navigator::addObserver(StackObserver *observer)
{
    m_observers.append(observer);
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(w))
            return nav;
    }
    return nullptr;
}

namespace {
QPointer<Navigator> &appNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
}
} // namespace

Navigator *Navigator::app()
{
    return appNavigator();
}

void Navigator::setApp(Navigator *navigator)
{
    appNavigator() = navigator;
}

Navigator *navigatorFor(const QWidget *context)
{
    if (auto *nav = qobject_cast<Navigator *>(const_cast<QWidget *>(context)))
        return nav;
    if (Navigator *nav = Navigator::of(context))
        return nav;
    return Navigator::app();
}

void backOnKey(QWidget *page, QAbstractButton *back)
{
    // Active while the focus is on the page: a dialog or sheet open over it holds the focus,
    // so it is closed first.
    auto *key = new QShortcut(QKeySequence::Back, page);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(key, &QShortcut::activated, back, [back] {
        if (back->isVisible() && back->isEnabled())
            back->click();
    });
}

QPushButton *backButton(QWidget *page)
{
    QPushButton *back = barButton(icons::chevronLeft, QStringLiteral("Назад"), QStringLiteral("back"));
    QObject::connect(back, &QPushButton::clicked, page, [page] {
        if (Navigator *nav = Navigator::of(page))
            nav->pop();
    });
    backOnKey(page, back);
    return back;
}

} // namespace vek
