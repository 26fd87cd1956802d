#pragma once

// The root screen's navigation: the bottom bar of narrow windows and the side rail of
// wide ones (compact: labels under the icons; extended: labels beside them and the
// office's short name on top). One class draws both; the root screen keeps one of each
// and shows the one its width asks for.

#include "vek_office/gui/icons.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class QBoxLayout;

namespace vek {

// One destination: icon, label and a count badge hidden at 0.
class NavButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Shape { bottom, compact, extended };

    NavButton(IconData icon, QWidget *parent = nullptr);

    void setShape(Shape shape);
    void setBadge(int count);
    // The badge's text; empty while it is hidden.
    QString badgeText() const { return m_badge > 0 ? QString::number(m_badge) : QString(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconData m_icon;
    Shape m_shape = Shape::bottom;
    int m_badge = 0;
};

class NavBar final : public QWidget {
    Q_OBJECT
public:
    // A bottom bar, or a side rail when rail is true.
    explicit NavBar(bool rail, QWidget *parent = nullptr);

    void setExtended(bool extended);
    bool extended() const { return m_extended; }
    void setTitle(const QString &shortName);
    void setCurrent(int index);
    void setBadge(int index, int count);
    void setStudioShown(bool shown);

    NavButton *button(int index) const { return m_buttons.value(index); }
    QString titleText() const;

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relabel();

    bool m_rail;
    bool m_extended = false;
    QString m_shortName;
    QLabel *m_title = nullptr;
    QBoxLayout *m_buttonsLayout;
    QList<NavButton *> m_buttons;
};

} // namespace vek
