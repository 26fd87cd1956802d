#pragma once

// The office's own browser seen from here: its tabs, a stream of still frames of the
// current tab, and, in control mode, taps, scrolls, typing, keys and addresses sent back.
// One frame request is on its way at a time; frames decode off the UI thread and the
// last picture stays on screen until the next is ready.

#include "vek_office/core/base/json_read.h"
#include "vek_office/screens/studio/frame_pipeline.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vek {

class ElidedLabel;
class Repeater;
class Spinner;
class ChoiceChip;
class VekStore;

// One tab of the office browser.
struct BrowserTab {
    QString id;
    QString title;
    QString url;
};

// The frame on its letterbox: black in the dark theme, #DDD6CB in the light one.
class FrameView final : public QWidget {
    Q_OBJECT
public:
    explicit FrameView(QWidget *parent = nullptr);
    // A decoded frame; the old picture stays until this call.
    void setFrame(const DecodedFrame &frame);
    void clearFrame();
    bool hasFrame() const { return !m_own.isEmpty(); }
    QSize frameSize() const { return m_own; }
    Letterbox letterbox() const;
    // Whether taps and drags go out (control mode).
    void setControlled(bool on) { m_controlled = on; }
    // The pixels to decode into.
    QSize fitBox() const;

    // Input in view coordinates, as the mouse gives it.
    void tapAt(QPointF viewPoint);

Q_SIGNALS:
    void tapped(QPointF framePoint);
    void dragStarted(QPointF framePoint);
    void dragged(qreal frameDy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QImage m_image; // as decoded
    QPixmap m_pixmap; // fitted to the view, painted as it is
    QSize m_own;
    bool m_controlled = false;
    std::optional<QPointF> m_press;
    bool m_dragging = false;
    QPointF m_last;
};

class BrowserPage final : public QWidget {
    Q_OBJECT
public:
    BrowserPage(VekStore &store, QString agentName, QWidget *parent = nullptr);
    ~BrowserPage() override;

    // State, for tests.
    const QList<BrowserTab> &tabs() const { return m_tabList; }
    std::optional<QString> tabId() const { return m_tabId; }
    bool pinned() const { return m_pinned; }
    bool controlMode() const { return m_controlMode; }
    bool loading() const { return m_loading; }
    std::optional<QString> loadError() const { return m_loadError; }
    qint64 frameSeq() const { return m_frameSeq; }
    // Frames accepted for decoding.
    int framesTaken() const { return m_framesTaken; }
    FrameView *view() const { return m_view; }
    FrameDecoder *decoder() const { return m_decoder; }
    // What the middle shows: "spinner", "note: <heading>" or "frame".
    QString shown() const;
    QStringList chipLabels() const;
    QString subtitle() const;
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *typingField() const { return m_typing; }
    bool textBarShown() const;
    int tabLoadsRunning() const { return m_tabLoads; }

    // The page's actions.
    void setControlMode(bool on);
    void chooseTab(const QString &id);
    QCoro::Task<> loadTabs(bool start = false);
    QCoro::Task<> send(Json event);
    QCoro::Task<> submitText();
    void insertText();
    void submitAddress();
    QCoro::Task<> importLogins();
    void tap(QPointF framePoint);
    void dragStart(QPointF framePoint);
    void dragBy(qreal frameDy);
    QPointF norm(QPointF framePoint) const;

    static QString inputFailureText(const QString &failure);
    // What "go" sends for the address field's text, without the blanks and invisible
    // characters (zero-width, direction marks, byte order mark) a paste brings at its ends:
    // an http or https address as typed, a bare host ("example.com", "localhost:3000") with
    // "https://" in front, words to look up as typed. None for any other scheme (file:,
    // javascript:, chrome:, ...): the office computer's browser opens only web pages.
    static std::optional<QString> addressToOpen(const QString &typed);

Q_SIGNALS:
    void changed();

private:
    // The builders of the constructor, top to bottom.
    QHBoxLayout *buildTopRow();
    QWidget *buildTabStrip();
    QWidget *buildAddressRow();
    QWidget *buildMiddle();
    QWidget *buildTextBar();
    QCoro::Task<> loop();
    void rebuild();
    void note(const QString &heading, const QString &text, const QString &button, std::function<void()> action);

    VekStore &m_store;
    QString m_agentName;

    QList<BrowserTab> m_tabList;
    std::optional<QString> m_tabId;
    bool m_pinned = false;
    bool m_browserRunning = true;
    bool m_controlMode = false;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    bool m_hasFrame = false; // lastFrame: a picture is shown for the current tab
    qint64 m_frameSeq = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    qreal m_scrollSum = 0;
    QPointF m_dragStart;
    bool m_importing = false;
    int m_framesTaken = 0;
    int m_tabLoads = 0;
    quint64 m_tabLoadSeq = 0;     // the last tab load started
    quint64 m_tabAppliedSeq = 0;  // the newest tab load applied

    Repeater *m_tabTimer;
    FrameDecoder *m_decoder;
    ElidedLabel *m_subtitle;
    QPushButton *m_import;
    Spinner *m_importSpin;
    QPushButton *m_control;
    QWidget *m_strip;
    QHBoxLayout *m_stripBox;
    QWidget *m_addressRow;
    QLineEdit *m_address;
    QStackedWidget *m_middle;
    Spinner *m_spinner;
    QWidget *m_noteBox;
    QLabel *m_noteHeading;
    QLabel *m_noteText;
    QPushButton *m_noteButton;
    std::function<void()> m_noteAction;
    FrameView *m_view;
    QWidget *m_textBar;
    QLineEdit *m_typing;
    QString m_stripKey;
};

} // namespace vek
