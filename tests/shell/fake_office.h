#pragma once

// A small office for the staff controls: departments, statuses and pictures held in maps.

#include "vek_office/core/base/clock.h"
#include "vek_office/core/store/staff_directory.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>

class FakeOffice final : public vek::StaffDirectory {
public:
    std::optional<vek::Dept> dept(const QString &id) const override
    {
        const auto found = depts.constFind(id);
        return found == depts.cend() ? std::nullopt : std::optional<vek::Dept>(*found);
    }
    QString statusOf(const QString &staffId) const override { return statuses.value(staffId, QStringLiteral("idle")); }
    std::optional<QString> faceUrl(const QString &staffId) const override
    {
        const auto found = faces.constFind(staffId);
        return found == faces.cend() ? std::nullopt : std::optional<QString>(*found);
    }
    QString iconUrl(const QString &icon) const override { return QStringLiteral("icon:") + icon; }
    QCoro::Task<QByteArray> image(const QString &url) override
    {
        ++loads;
        // Read before the wait, as a network load would answer with what was asked for.
        const QByteArray bytes = pictures.value(url);
        if (delayMs > 0)
            co_await vek::Clock::get()->sleep(delayMs);
        co_return bytes;
    }

    void addDept(const QString &id, const QString &name, vek::Rgb color)
    {
        vek::Dept d;
        d.id = id;
        d.name = name;
        d.color = color;
        depts.insert(id, d);
    }

    // A PNG of a plain colour with a lighter disc, as a stand-in picture.
    static QByteArray picture(const QColor &color)
    {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(color);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(color.lighter(160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(16, 10, 32, 32));
        painter.drawEllipse(QRectF(6, 40, 52, 40));
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QHash<QString, vek::Dept> depts;
    QHash<QString, QString> statuses;
    QHash<QString, QString> faces;
    QHash<QString, QByteArray> pictures;
    int loads = 0;
    qint64 delayMs = 0; // picture loads answer after this long on the process clock
};

inline vek::Staff makeStaff(const QString &id, const QString &name, const QString &dept,
                            std::optional<QString> icon = std::nullopt, std::optional<QString> badge = std::nullopt)
{
    vek::Staff s;
    s.id = id;
    s.name = name;
    s.role = QStringLiteral("Роль ") + name;
    s.dept = dept;
    s.icon = std::move(icon);
    s.badge = std::move(badge);
    return s;
}
