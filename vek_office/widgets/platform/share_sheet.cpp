#include "vek_office/widgets/platform/share_sheet.h"

#include "vek_office/core/platform/browser.h"
#include "vek_office/gui/icons.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

ShareSheet *&installedSheet()
{
    static ShareSheet *sheet = nullptr;
    return sheet;
}

} // namespace

QPushButton *sheetEntry(QWidget *context, const QString &text, IconData icon)
{
    auto *button = new QPushButton(text);
    setButtonKind(button, ButtonKind::text);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcon::pixmap(icon, 20, VekTheme::vek(context).ink));
    button->setMinimumHeight(48);
    button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 8px;"));
    return button;
}

ShareSheet &ShareSheet::get()
{
    static DesktopShareSheet desktop;
    return installedSheet() ? *installedSheet() : desktop;
}

void ShareSheet::install(ShareSheet *sheet)
{
    installedSheet() = sheet;
}

QUrl DesktopShareSheet::mailTo(const QString &text)
{
    return QUrl::fromEncoded("mailto:?body=" + QUrl::toPercentEncoding(text), QUrl::StrictMode);
}

void DesktopShareSheet::share(QWidget *context, const QString &text, const QString &link)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ShareSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QPushButton *copy = sheetEntry(context, QStringLiteral("Скопировать ссылку"), icons::link);
    QPushButton *mail = sheetEntry(context, QStringLiteral("Письмом"), icons::arrowUpRight);
    copy->setObjectName(QStringLiteral("copyLink"));
    mail->setObjectName(QStringLiteral("mail"));
    column->addWidget(copy);
    column->addWidget(mail);
    QPointer<BottomSheet> sheet = BottomSheet::open(context, content, {.title = QStringLiteral("Отправить")});
    QObject::connect(copy, &QPushButton::clicked, content, [sheet, link] {
        QGuiApplication::clipboard()->setText(link);
        if (sheet)
            sheet->finish(QVariant());
        toast(QStringLiteral("Ссылка скопирована"));
    });
    QObject::connect(mail, &QPushButton::clicked, content, [sheet, text] {
        if (sheet)
            sheet->finish(QVariant());
        Browser *browser = Browser::get();
        if (!browser || !browser->open(mailTo(text)))
            toast(QStringLiteral("Не получилось открыть почту"));
    });
}

} // namespace vek
