#pragma once

// The chat's small parts: the composer's growing text field, the spinner, the dictation
// bar, the shelf of cards above the composer, the strip on the raised surface and the
// chat's icon buttons.

#include "vek_office/gui/icons.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace vek {

class Voice;

// The composer's field: 1 to 5 lines high; Enter sends, Shift+Enter breaks the line.
class ComposerField final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ComposerField(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The lines the field is tall (1 to 5).
    int shownLines() const;

Q_SIGNALS:
    void sendRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fit();
};

// The dot that grows with the microphone's level, easing to each new level over 120 ms.
class LevelDot final : public QWidget {
    Q_OBJECT
public:
    explicit LevelDot(QWidget *parent = nullptr);
    void setLevel(double level);
    // The scale the dot is easing to: 1 + 0.7 * min(|level|, 12) / 12.
    qreal target() const { return m_target; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_scale = 1;
    qreal m_target = 1;
    QVariantAnimation *m_ease;
};

// Takes the composer's place while dictation runs: cancel, the listening box with the
// level dot and the words (the composer's text first, muted), pause and send.
class VoiceBar final : public QWidget {
    Q_OBJECT
public:
    explicit VoiceBar(QWidget *parent = nullptr);

    // Shows the voice's words after prefix (the composer's text, trimmed).
    void present(const Voice &voice, const QString &prefix);
    // Pause and send wait while the words of a stop are on their way.
    void setStopping(bool stopping);
    QString shownText() const;
    bool stopping() const { return m_stopping; }
    QToolButton *cancelButton() const { return m_cancel; }
    QToolButton *pauseButton() const { return m_pause; }
    QToolButton *sendButton() const { return m_send; }
    LevelDot *dot() const { return m_dot; }

Q_SIGNALS:
    void cancelled();
    void paused();
    void sent();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QToolButton *m_cancel;
    QWidget *m_box;
    LevelDot *m_dot;
    QScrollArea *m_scroll;
    QLabel *m_text;
    QToolButton *m_pause;
    QToolButton *m_send;
    bool m_stopping = false;
};

// The cards waiting above the composer: as tall as the cards need, up to a share of the
// page's height, and scrolling past that, so a card is never squeezed.
class CardShelf final : public QScrollArea {
    Q_OBJECT
public:
    CardShelf(QWidget *page, double share);
    // The cards' parent; its layout holds them top to bottom.
    QWidget *column() const { return widget(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int cardsHeight() const;

    QWidget *m_page;
    double m_share;
};

// A strip on the raised surface.
class ChatStrip final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A square icon button of the chat (header, composer): the icon in ink, faint while the
// button is disabled.
QToolButton *chatIconButton(IconData icon, const QString &tip, QWidget *parent, int size = 40);

} // namespace vek
