#pragma once

// For a test that puts the app's own style on the application: keeps the style sheet and
// palette it found, and the font, and puts them back when it goes, also when a check fails half-way.

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>

namespace vektest {

class KeepAppStyle {
public:
    KeepAppStyle() = default;
    KeepAppStyle(const KeepAppStyle &) = delete;
    KeepAppStyle &operator=(const KeepAppStyle &) = delete;
    ~KeepAppStyle()
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }

private:
    QString m_sheet = qApp->styleSheet();
    QPalette m_palette = QApplication::palette();
    QFont m_font = QApplication::font();
};

} // namespace vektest
