#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vek {

// Where to save a file: the desktop's save dialog, opened on a suggested path (its folder
// and name). The chosen path, or empty when the owner cancels.
class SavePicker {
public:
    static QString ask(QWidget *parent, const QString &suggested);

    using Handler = std::function<QString(QWidget *parent, const QString &suggested)>;
    // Tests answer for the dialog; an empty handler brings the dialog back.
    static void setHandler(Handler handler);
};

} // namespace vek
