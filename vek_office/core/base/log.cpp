#include "vek_office/core/base/log.h"

#include <stdexcept>

namespace vek {

// Debug lines are off by default in every build; warnings and above stay on.
Q_LOGGING_CATEGORY(lcEngine, "vek.engine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAccount, "vek.account", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "vek.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPictures, "vek.pictures", QtInfoMsg)
Q_LOGGING_CATEGORY(lcScreens, "vek.screens", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "vek.shell", QtInfoMsg)

void logPassedOver(const QLoggingCategory &category, const char *what, const std::exception_ptr &failure)
{
    if (!category.isDebugEnabled())
        return;
    QString detail;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        detail = QString::fromUtf8(error.what());
    } catch (...) {
        detail = QStringLiteral("not a standard exception");
    }
    qCDebug(category).noquote() << QString::fromUtf8(what) + QStringLiteral(": ") + detail;
}

} // namespace vek
