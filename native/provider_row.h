#pragma once

// A provider's entry in the status menu: the provider's application icon, its name, a
// one-line state and, when asked for, a small painted on/off switch. A click on the row
// runs its action (the shell opens the providers page); a click on the switch flips it
// and never reaches the row.

#include <QIcon>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace vekmora {

class VekToggle final : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 120;

    explicit VekToggle(QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    // Sets the state without animation and without reporting it.
    void setOn(bool on);
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    // The knob's left edge in the widget's coordinates, where the drawing puts it now.
    qreal knobX() const;

Q_SIGNALS:
    // The owner flipped the switch; on is the new state.
    void flipped(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateTip();

    bool m_on = false;
    qreal m_at = 0; // 0 off, 1 on; moves during the slide
    QString m_title;
    QVariantAnimation *m_slide;
};

class ProviderRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize rowSize{310, 48};

    // toggle: whether the row carries a switch; on and enabled are the switch's.
    ProviderRow(const QIcon &icon, const QString &title, const QString &subtitle, bool toggle, bool on,
                bool enabled, QWidget *parent = nullptr);

    // Runs on a click anywhere on the row outside the switch.
    std::function<void()> onClick;

    VekToggle *toggle() const { return m_toggle; }
    QRect titleRect() const { return QRect(56, 6, 190, 17); }
    QRect subtitleRect() const { return QRect(56, 25, m_toggle ? 190 : 240, 15); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QIcon m_icon;
    QString m_title;
    QString m_subtitle;
    VekToggle *m_toggle = nullptr;
    bool m_hover = false;
};

} // namespace vekmora
