#pragma once

#include "vek_office/core/base/json_read.h"
#include "vek_office/gui/icons.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace vek {

class AppIcon;
class ElidedLabel;
class VekStore;

// The file markers of a message ("[Файл: <path>]" with the line breaks before it): the
// paths in order, trimmed, and the rest of the text trimmed at both ends. A text without
// markers comes back untouched with no paths.
std::pair<QStringList, QString> splitFiles(const QString &text);

// A size in bytes as the owner reads it: "1023 Б", "2 КБ", "1.5 МБ", "10 МБ", "1.0 ГБ".
QString fileSize(qint64 bytes);

// One file named in a chat message: its name, size and kind, "show in its folder", "open"
// and "download" on the engine's computer; an inline preview of a picture that opens the
// zoom page; a video that opens the video page; audio that plays in place through the
// chat's one audio player, with a play button and a timeline.
class FileCard final : public QWidget {
    Q_OBJECT
public:
    FileCard(VekStore &store, QString path, bool dark = false, QWidget *parent = nullptr);
    ~FileCard() override;

    const QString &path() const { return m_path; }
    QString name() const;
    bool isImage() const;
    bool isVideo() const;
    bool isAudio() const;
    // The info has come and the file is a picture the engine can scale.
    bool previewable() const;

    // What the card shows under the name (tests read it).
    QString sizeText() const;
    std::optional<QString> error() const { return m_error; }
    const std::optional<Json> &info() const { return m_info; }
    bool downloading() const { return m_downloading; }
    double downloadProgress() const { return m_progress; }

    // Actions, as the buttons and taps run them.
    void reveal(bool open);
    void download();
    void cancelDownload();
    void listen();
    void tap();
    void zoom();
    void playVideo();

    // The kind icon of a file name.
    static IconData iconFor(const QString &name);
    // Whether opening the file would start a program on the engine's computer.
    static bool isProgram(const QString &path);

    // The info answers kept for the process, by path (successes only).
    static QHash<QString, Json> &infoCache();

    // Asked before "Открыть" starts a program: true to go on. The default is a dialog;
    // tests install their own.
    using ProgramCheck = std::function<bool(QWidget *parent, const QString &path)>;
    static void setProgramCheck(ProgramCheck check);

Q_SIGNALS:
    void stateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Box;
    class PlayButton;
    class Preview;
    class NameText;

    void loadInfo();
    void loadPreview();
    void restyle();
    void refresh();
    void refreshAudio();

    VekStore &m_store;
    QString m_path;
    bool m_dark;
    std::optional<Json> m_info;
    std::optional<QString> m_error;
    bool m_downloading = false;
    bool m_cancelled = false;
    int m_downloadGen = 0;
    double m_progress = 0;
    bool m_previewAsked = false;

    Preview *m_preview;
    Box *m_box;
    AppIcon *m_kindIcon;
    PlayButton *m_play;
    QWidget *m_videoCircle;
    NameText *m_nameText;
    ElidedLabel *m_size;
    QWidget *m_timeline;
    QSlider *m_slider;
    QLabel *m_time;
    QToolButton *m_eye;
    QPushButton *m_open;
    QToolButton *m_save;
};

} // namespace vek
