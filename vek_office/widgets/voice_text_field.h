#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace vek {

class Voice;

// A text field with a dictation button: the owner types, or taps the microphone and
// speaks, and the recognised words appear as they are heard after the text that was
// there when dictation began. The field sends nothing itself; its owner reads text().
// One line when maxLines is 1, else it grows from minLines to maxLines and then scrolls.
class VoiceTextField final : public QWidget {
    Q_OBJECT
public:
    VoiceTextField(const QString &hint, int minLines = 1, int maxLines = 3, QWidget *parent = nullptr);
    ~VoiceTextField() override;

    QString text() const;
    void setText(const QString &text);

    // Called on every typed change and after every dictation update with the whole text.
    std::function<void(const QString &)> onChanged;
    // Called when dictation is about to start.
    std::function<void()> onListen;

    // The microphone button's action: start dictation, or stop it.
    void toggle();

    Voice &voice() const { return *m_voice; }
    bool listening() const;
    bool singleLine() const { return m_line != nullptr; }
    // The hint on show: "Говори…" while listening with an empty field.
    QString shownHint() const;
    int caret() const;
    QWidget *editor() const;
    QToolButton *micButton() const { return m_mic; }

private:
    void onVoice();
    void restyle();
    void fitHeight();
    void follow();

    Voice *m_voice;
    QString m_hint;
    int m_minLines;
    int m_maxLines;
    QString m_base;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_area = nullptr;
    QToolButton *m_mic;
    bool m_writing = false;
};

} // namespace vek
