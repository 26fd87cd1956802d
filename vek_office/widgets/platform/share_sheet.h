#pragma once

// Handing a text on to the owner's ways of sending it (messengers, mail). A phone has a
// system share sheet; this desktop has DesktopShareSheet, the app's bottom sheet with
// "Скопировать ссылку" and "Письмом" (a new mail with the text as its body). Tests
// install a fake of their own.

#include "vek_office/gui/icons.h"

#include <QString>
#include <QUrl>

class QPushButton;
class QWidget;

namespace vek {

class ShareSheet {
public:
    virtual ~ShareSheet() = default;

    // Offers text, which carries link, over context's window. Returns at once.
    virtual void share(QWidget *context, const QString &text, const QString &link) = 0;

    // The installed share sheet, or the desktop one.
    static ShareSheet &get();
    // Installs one (nullptr returns to the desktop one). The caller keeps ownership.
    static void install(ShareSheet *sheet);
};

class DesktopShareSheet final : public ShareSheet {
public:
    void share(QWidget *context, const QString &text, const QString &link) override;

    // The new mail with text as its body, every character but the unreserved ones
    // percent-encoded, so the text cannot add fields of its own.
    static QUrl mailTo(const QString &text);
};

// One entry of a sheet's list of actions: an icon and a text, the whole width, 48 high.
QPushButton *sheetEntry(QWidget *context, const QString &text, IconData icon);

} // namespace vek
