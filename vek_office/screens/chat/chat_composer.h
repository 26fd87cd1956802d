#pragma once

// The chat's composer: the pictures and the file that wait to go with the message, the
// attach button, the growing field, the microphone and the send button. It shows what
// the chat view holds (present) and tells what the owner asked for; the view does it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace vek {

class ComposerField;
class PicStrip;

// The attached file: its name, its path on this computer and its size in bytes.
struct AttachedFile {
    QString name;
    QString path;
    qint64 size = 0;
    friend bool operator==(const AttachedFile &, const AttachedFile &) = default;
};

class ChatComposer final : public QWidget {
    Q_OBJECT
public:
    explicit ChatComposer(QWidget *parent);

    // Shows the pictures, the file with its upload's progress (indeterminate at 0) and the
    // buttons; busy: a send uploads, so nothing can be added or taken away.
    void present(const QList<QByteArray> &pictures, const std::optional<AttachedFile> &file,
                 std::optional<double> progress, bool busy);

    ComposerField *field() const { return m_input; }
    QToolButton *attachButton() const { return m_attachButton; }

Q_SIGNALS:
    void attachClicked();
    void sendClicked();
    void micClicked();
    void fileRemoved();
    void pictureMarked(int index);
    void pictureRemoved(int index);

private:
    PicStrip *m_picStrip;
    QWidget *m_fileChip;
    QLabel *m_fileName;
    QLabel *m_fileSize;
    QProgressBar *m_fileProgress;
    QToolButton *m_fileRemove;
    QToolButton *m_attachButton;
    ComposerField *m_input;
    QToolButton *m_micButton;
    QToolButton *m_sendButton;
};

} // namespace vek
