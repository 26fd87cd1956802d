#pragma once

// How full an agent's context window is: a thin bar under the chat's header, green, then
// amber from 60 % and red from 85 %, with the tooltip "Память сессии заполнена на N%".
// The chat's "Новая сессия" item shows the same percentage.

#include <QString>
#include <QWidget>

namespace vek {

struct VekColors;

class ContextBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 3;

    ContextBar(qint64 ctx = 0, const QString &model = {}, QWidget *parent = nullptr);

    // The size of a model's window in tokens: 1,000,000 when its name contains "1m"
    // (exactly, case-sensitive), else 200,000.
    static qint64 windowOf(const QString &model);
    // How full the window is, 0 to 100 (rounded, halves away from zero).
    static int percent(qint64 ctx, const QString &model);
    static QColor colorOf(int percent, const VekColors &colors);

    void setValues(qint64 ctx, const QString &model);
    int shownPercent() const { return m_percent; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_percent = 0;
};

} // namespace vek
