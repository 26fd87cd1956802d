#pragma once

// A framed block of text with a copy button that confirms the copy for two seconds: code
// blocks of the markdown view and texts the owner is meant to copy (keys, commands).

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace vek {

class Alarm;

class CopyBox : public QWidget {
    Q_OBJECT
public:
    explicit CopyBox(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    bool copied() const { return m_copied; }

    // The button's action: the whole text to the clipboard, "Скопировано" for 2 s.
    void copy();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
    void setCopied(bool copied);

    QString m_text;
    bool m_copied = false;
    QLabel *m_label;
    QAbstractButton *m_button;
    QPointer<Alarm> m_reset;
};

} // namespace vek
