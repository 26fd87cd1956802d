#pragma once

#include <QWidget>

#include <optional>

namespace vek {

// An agent or task status as a tinted chip: a dot and the Russian word (or a label).
class StatusPill : public QWidget {
    Q_OBJECT
public:
    explicit StatusPill(const QString &status, std::optional<QString> label = std::nullopt, QWidget *parent = nullptr);

    void setStatus(const QString &status, std::optional<QString> label = std::nullopt);
    QString status() const { return m_status; }
    // The text shown: the label, else the word for the status, else the status itself.
    QString text() const;
    // The chip's colour in the palette in force.
    QColor color() const;

    // "свободен", "в очереди", "работает", "ждёт твоего «да»", "ошибка", "готово"; none
    // for any other status.
    static std::optional<QString> word(QStringView status);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_status;
    std::optional<QString> m_label;
};

} // namespace vek
