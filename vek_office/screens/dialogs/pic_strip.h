#pragma once

// The pictures waiting to go with the owner's message: a row of tiles, each with a remove
// button and a tap that opens the picture for drawing marks on it, and a line under the
// row ("3 из 10 · …") that turns into "Отправляю картинки…" while they are sent. The chat
// owns the list, the limit and the sending flag; the strip shows them and reports taps.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QWidget>
#include <qcorotask.h>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace vek {

class Spinner;

class PicStrip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int limit = 10; // pictures per message
    using Action = std::function<void(int index)>;

    PicStrip(const QList<QByteArray> &pictures = {}, bool sending = false, Action onMark = {}, Action onRemove = {},
             QWidget *parent = nullptr);

    void setPictures(const QList<QByteArray> &pictures);
    void setSending(bool sending);
    void setOnMark(Action onMark) { m_onMark = std::move(onMark); }
    void setOnRemove(Action onRemove) { m_onRemove = std::move(onRemove); }

    int count() const { return int(m_pictures.size()); }
    bool sending() const { return m_sending; }
    // The line under the row.
    QString lineText() const;
    // The tiles' picture buttons and remove buttons, in list order.
    QList<QAbstractButton *> pictureButtons() const;
    QList<QAbstractButton *> removeButtons() const;

private:
    void rebuild();
    void restate();
    QImage cachedThumb(const QByteArray &bytes) const;

    QList<QByteArray> m_pictures;
    bool m_sending = false;
    Action m_onMark;
    Action m_onRemove;
    QWidget *m_row;
    QHBoxLayout *m_tiles;
    Spinner *m_spinner;
    QLabel *m_line;
    QList<QWidget *> m_tileWidgets;
    // Decoded tiles of the pictures shown, so that a rebuild does not decode them again.
    QList<std::pair<QByteArray, QImage>> m_thumbs;
};

// Makes a picture the owner adds ready to send: fitted into 2400 x 2400 and written as
// JPEG of quality 92, on a worker thread. A picture that does not decode or is too large
// is told with a toast and gives none, so the strip stays as it was.
QCoro::Task<std::optional<QByteArray>> preparePicture(QByteArray bytes);

} // namespace vek
