#include "vek_office/screens/setup/ai_setup.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/screens/setup/local_office_ops.h"
#include "vek_office/core/store/store.h"

namespace vek {

QCoro::Task<std::optional<QString>> installClaudeHere(VekStore &store, MacOffice::Step step)
{
    const auto report = [&step](const QString &text) {
        if (step)
            step(text);
    };
    MacOfficeOps &ops = MacOfficeOps::get();
    report(QStringLiteral("Ставлю Claude Code. Это займёт минуту-две…"));
    std::optional<QString> failed;
    try {
        failed = co_await ops.installClaude();
    } catch (const std::exception &error) {
        failed = QStringLiteral("Claude Code не поставился: ") + QString::fromUtf8(error.what());
    }
    if (failed)
        co_return failed;
    report(QStringLiteral("Claude Code поставлен. Перезапускаю офис…"));
    const QString base = store.api.base();
    bool restarted = false;
    try {
        restarted = co_await ops.restartIfOurs(base);
    } catch (...) {
        restarted = false;
    }
    if (!restarted)
        co_return QStringLiteral("Claude Code поставлен, но офис его пока не видит. Перезагрузи компьютер и открой Vekmora снова.");
    co_await store.resume();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> openLoginOnOffice(VekStore &store, QString guide)
{
    const VekApi api = store.api;
    try {
        Json body = Json::object();
        body["guide"] = toStd(guide);
        body["step"] = 0;
        co_await api.post(QStringLiteral("/api/setup/act"), body);
        co_return std::nullopt;
    } catch (const VekApiError &error) {
        QString message = error.message().trimmed();
        if (message.endsWith(QLatin1Char('.')))
            message.chop(1);
        co_return QStringLiteral("Не получилось открыть вход на компьютере: %1.").arg(message);
    } catch (...) {
        if (failureKind(std::current_exception()) == FailureKind::timeout)
            co_return QStringLiteral("Офис не отвечает. Проверь, что компьютер включён, и нажми ещё раз.");
    }
    co_return QStringLiteral("Нет связи с офисом. Проверь, что компьютер включён и подключён к интернету, и нажми ещё раз.");
}

} // namespace vek
