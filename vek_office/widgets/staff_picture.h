#pragma once

// A picture of a staff member (a face or a product picture) loaded through the office's
// StaffDirectory for a widget: it keeps the old image while a new address loads, drops to
// none when a load fails, and shares decoded pictures between widgets.

#include <QImage>
#include <QObject>
#include <QString>

#include <qcorotask.h>

namespace vek {

class StaffDirectory;

class StaffPicture final : public QObject {
    Q_OBJECT
public:
    StaffPicture(StaffDirectory *office, QObject *parent);

    // Asks for the picture at url (empty: no picture).
    void want(const QString &url);
    // The picture to draw, or a null image when there is none (yet, or it failed). A large
    // one is decoded at the largest size avatars are drawn.
    const QImage &image() const { return m_image; }
    // The bytes the shared decoded pictures take (at most 8 MiB).
    static qsizetype cacheBytes();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load(QString url);

    StaffDirectory *m_office;
    QString m_url;
    QImage m_image;
};

} // namespace vek
