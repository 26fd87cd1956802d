#pragma once

// The owner's file and picture pickers. The chat attaches pictures and one file through
// them; the desktop form asks with the system's file dialog, tests install a fake.

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcorotask.h>

#include <optional>

class QWidget;

namespace vek {

// A file the owner chose: its name, its path on this computer (empty when it is not a
// local file) and its size when the picker knows it.
struct PickedFile {
    QString name;
    QString path;
    std::optional<qint64> size;
};

class Pickers {
public:
    virtual ~Pickers() = default;

    // Up to `limit` pictures (1 asks for a single one), each encoded and at most maxWidth
    // pixels wide (wider ones scaled down and encoded as JPEG at `quality`), in the order
    // chosen. Empty when the owner chose nothing.
    virtual QCoro::Task<QList<QByteArray>> pictures(QWidget *parent, int limit, int maxWidth, int quality) = 0;
    // One file of any type, or none.
    virtual QCoro::Task<std::optional<PickedFile>> file(QWidget *parent) = 0;

    // The process-wide pickers: the desktop's unless a test installed others.
    static Pickers &get();
    // Installs pickers (nullptr returns to the desktop's). The caller keeps ownership.
    static void install(Pickers *pickers);

    // A picture file made ready for sending: its bytes unchanged when it is no wider than
    // maxWidth, else scaled to maxWidth (aspect kept) and encoded as JPEG at quality (PNG
    // when it has transparency). Empty when the bytes are no picture.
    static QByteArray fitPicture(const QByteArray &bytes, int maxWidth, int quality);
};

// The desktop's pickers: the system's open-file dialogs.
class DesktopPickers final : public Pickers {
public:
    QCoro::Task<QList<QByteArray>> pictures(QWidget *parent, int limit, int maxWidth, int quality) override;
    QCoro::Task<std::optional<PickedFile>> file(QWidget *parent) override;
};

} // namespace vek
