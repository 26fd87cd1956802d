#pragma once

// The program's widget style: the desktop's own, except that the menu bar's overflow
// button gets its icon only when the button is drawn. Qt's stock icons are PNG files read
// without their format named, which loads every image format plugin there is; the menu
// bar asks for that icon as it is made, at start, and shows the button only when its menus
// do not fit.

#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

#include <functional>

namespace vekmora {

class ProgramStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        QPointer<const QWidget> owner(widget);
        return QIcon(new WhenDrawn([this, icon, owner] { return baseStyle()->standardIcon(icon, nullptr, owner.get()); }));
    }

private:
    // An icon made by make the first time it is drawn or measured.
    class WhenDrawn final : public QIconEngine {
    public:
        explicit WhenDrawn(std::function<QIcon()> make) : m_make(std::move(make)) {}

        void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
        {
            icon().paint(painter, rect, Qt::AlignCenter, mode, state);
        }
        QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
        {
            return icon().pixmap(size, mode, state);
        }
        QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
        {
            return icon().pixmap(size, scale, mode, state);
        }
        QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
        {
            return icon().actualSize(size, mode, state);
        }
        QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
        {
            return icon().availableSizes(mode, state);
        }
        QIconEngine *clone() const override { return new WhenDrawn(*this); }
        QString key() const override { return QStringLiteral("vekmora-when-drawn"); }

    private:
        QIcon &icon()
        {
            if (m_make) {
                m_icon = m_make();
                m_make = nullptr;
            }
            return m_icon;
        }

        std::function<QIcon()> m_make;
        QIcon m_icon;
    };
};

} // namespace vekmora
