#pragma once

// The offer of the newest photo while the owner writes a message:
//   RecentPhoto      a change-notifying offer: "hidden" (nothing to offer), "ask" (photo
//                    access not decided; asked for on a tap) or "ready" (the photo and its
//                    preview are at hand). A photo is offered once: after it went into a
//                    message, it is not offered again for the rest of the process.
//   RecentPhotoChip  the chip "Прикрепить фото" with the preview; a tap takes the photo.
// The chat owns one offer per open chat and disposes of it when the chat closes.

#include "vek_office/widgets/platform/photo_library.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcorotask.h>

#include <functional>
#include <optional>

namespace vek {

class Spinner;

class RecentPhoto final : public QObject {
    Q_OBJECT
public:
    // An offer in state "hidden" over the installed photo library (or another one).
    explicit RecentPhoto(PhotoLibrary *library = nullptr, QObject *parent = nullptr);

    const QString &state() const { return m_state; }
    const std::optional<QByteArray> &thumb() const { return m_thumb; }
    const std::optional<PhotoItem> &asset() const { return m_asset; }
    bool busy() const { return m_busy; }
    bool disposed() const { return m_disposed; }

    // Moves a new offer out of "hidden" when the chat opens: "ask" while photo access is
    // not decided, else the newest photo is looked up at once.
    QCoro::Task<> start();
    // The photo to attach (fitted into 2400 x 2400, JPEG of quality 92), or none: while
    // another take runs, without access, without a photo, or when the library fails. A
    // picture that cannot be used is told with a toast.
    QCoro::Task<std::optional<QByteArray>> take();
    // Looks the newest photo up and sets the state.
    QCoro::Task<> _loadLatest();
    // Sets the state and notifies, unless disposed.
    void _set(const QString &state);
    // After this the offer never notifies nor changes its state.
    void dispose();

    // The library id of the last photo taken in this process, or none.
    static std::optional<QString> lastTaken();
    // Forgets it (a fresh process, for tests).
    static void forgetLastTaken();

Q_SIGNALS:
    void changed();

private:
    void notify();

    PhotoLibrary *m_library;
    QString m_state = QStringLiteral("hidden");
    std::optional<QByteArray> m_thumb;
    std::optional<PhotoItem> m_asset;
    bool m_busy = false;
    bool m_disposed = false;
};

class RecentPhotoChip final : public QAbstractButton {
    Q_OBJECT
public:
    // Follows the offer: hidden while it is "hidden", disabled while it is busy.
    RecentPhotoChip(RecentPhoto *photo, std::function<void()> onTap, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // Held: disabled whatever the offer does (a message with pictures is being sent).
    void setHeld(bool held);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void follow();

    QPointer<RecentPhoto> m_photo;
    QImage m_preview;
    Spinner *m_spinner;
    bool m_held = false;
};

} // namespace vek
