#pragma once

// The pieces the partner pages share: the section heading and the choice of where a
// partner's office stands.

#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace vek {

class SegmentedControl;

// A section heading of the partner pages: small, bold, muted, with room above and below.
QLabel *partnerLabel(const QString &text);

// Where a partner's office stands: "Рядом" (side) or "Вторым этажом" (floor), with its
// explanation. It keeps no value of its own: a pick calls onChanged and the control goes
// on showing the value last set, until its owner sets the new one.
class LayoutPick final : public QWidget {
    Q_OBJECT
public:
    explicit LayoutPick(QWidget *parent = nullptr);

    void set(const QString &value, std::optional<QSizeF> ownSize = std::nullopt,
             std::optional<QSizeF> partnerSize = std::nullopt, std::optional<QString> partnerName = std::nullopt);
    std::function<void(const QString &)> onChanged;

    QString value() const { return m_value; }
    QString explanation() const;
    SegmentedControl *control() const { return m_control; }

private:
    QString m_value;
    SegmentedControl *m_control;
    QLabel *m_text;
};

} // namespace vek
