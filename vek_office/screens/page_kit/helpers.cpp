#include "vek_office/screens/page_kit/helpers.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/platform/browser.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/page_kit/text.h"

#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace vek {

const Json &listOf(const Json &map, const char *key)
{
    static const Json noList = Json::array();
    const Json *value = member(map, key);
    return value && value->is_array() ? *value : noList;
}

QString textOf(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value ? textFormOf(*value) : QString();
}

QLineEdit *formField(QVBoxLayout *column, const QString &label, const QString &hint, const QString &text,
                     const char *name)
{
    column->addSpacing(6);
    column->addWidget(textLabel(label, nunito(13.5, 700), Tone::muted));
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(label);
    column->addWidget(edit);
    return edit;
}

QString shownText(const std::exception_ptr &failure)
{
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const VekApiError &error) {
        text = error.message();
    } catch (const std::exception &error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("неизвестная ошибка");
    }
    if (!text.isEmpty())
        return text;
    return QString::fromUtf8(failureKind(failure) == FailureKind::timeout ? kTimeoutText : kNoLinkText);
}

bool openAddress(const QString &address)
{
    const QUrl url(address.trimmed());
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty())
        return false;
    Browser *browser = Browser::get();
    return browser && browser->open(url);
}

} // namespace vek
