#pragma once

#include "vek_office/gui/icons.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace vek {

class AppIcon;

// The placeholder of an empty or failed list: an icon, a title, an optional text and an
// optional button, centred.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(IconData icon, const QString &title, std::optional<QString> text = std::nullopt,
               QWidget *action = nullptr, QWidget *parent = nullptr);

private:
    void restyle();

    AppIcon *m_icon;
    QLabel *m_title;
    QLabel *m_text = nullptr;
};

} // namespace vek
