#pragma once

// Small titled stand-ins for the parts of the chat that other screens provide and that are
// not in the app yet: the permission, deletion, payment and setup cards, the model chip,
// the memory bar, the waiting-picture strip, file cards, the remote browser, the picture
// markup and zoom pages and the shared audio player. Each shows what it stands for and
// does the least that keeps the chat usable; the chat swaps them for the real parts.

#include "vek_office/core/records/models.h"
#include "vek_office/core/records/partner_models.h"
#include "vek_office/core/base/json_read.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>
#include <qcorotask.h>

#include <functional>
#include <optional>

namespace vek {

class VekStore;

// A framed card with a title and a line of detail.
class StandInCard final : public QWidget {
    Q_OBJECT
public:
    StandInCard(const QString &title, const QString &detail, QWidget *parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

QWidget *chatPermCard(VekStore &store, const PermRequest &request, QWidget *parent);
QWidget *chatTrashCard(VekStore &store, const TrashRequest &request, QWidget *parent);
QWidget *chatPayCard(VekStore &store, const PayRequest &request, QWidget *parent);
QWidget *chatSetupCard(VekStore &store, const Json &request, QWidget *parent);

// The chip with the agent's model.
QWidget *modelChip(VekStore &store, const QString &agentId, QWidget *parent);

// How full the agent's conversation memory is, in percent of its window.
int contextPercent(qint64 ctx, const QString &realModel);
// The memory bar under the header.
class ContextStrip final : public QWidget {
    Q_OBJECT
public:
    explicit ContextStrip(QWidget *parent = nullptr);
    void set(qint64 ctx, const QString &realModel);
    int percent() const { return m_percent; }
    QSize sizeHint() const override { return {100, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_percent = 0;
};

// The strip of pictures waiting to be sent.
class WaitingPictures final : public QWidget {
    Q_OBJECT
public:
    explicit WaitingPictures(QWidget *parent = nullptr);
    void set(const QList<QByteArray> &pictures, bool busy);
    QString caption() const;

Q_SIGNALS:
    void tapped(int index);
    void removed(int index);

private:
    class QHBoxLayout *m_row;
    class QLabel *m_caption;
};

// A file of a message.
QWidget *fileCard(VekStore &store, const QString &path, bool dark, QWidget *parent);
int fileCardHeight(int width);
// The size text of a file ("512 Б", "1,5 КБ", "3,2 МБ").
QString fileSize(qint64 bytes);

// The remote view of the office's browser.
void openBrowser(QWidget *context, VekStore &store, const QString &name);
// Marks up a picture; the marked-up bytes, or none when the owner cancelled.
QCoro::Task<std::optional<QByteArray>> markUp(QWidget *context, QByteArray picture);
// Shows a picture of a message over the app.
void zoomPicture(QWidget *context, VekStore &store, const QString &markerPath);
// Silences the audio file a chat is playing.
QCoro::Task<> stopChatAudio();

} // namespace vek
