#include "vek_office/main.h"

#include "vek_office/sample_mode.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>

namespace vek {

namespace {

// Opens the sample office: its client answers from the app's own data. Until the store
// takes the client over, the window names the office from the sample's own answer.
QCoro::Task<> openSample(VekApi api, QPointer<QLabel> title)
{
    try {
        const Json ping = co_await api.get(QStringLiteral("/api/ping"));
        if (title)
            title->setText(QStringLiteral("Пример офиса: ") + textFormOf(ping.value("name", Json())));
    } catch (const std::exception &) {
        // The placeholder keeps its fixed text.
    }
}

} // namespace

LaunchOptions parseLaunchOptions(const QStringList &arguments)
{
    LaunchOptions options;
    for (const QString &arg : arguments) {
        if (arg == QLatin1String("--sample"))
            options.sample = true;
        else if (arg.startsWith(QLatin1String("vekmora:")))
            options.link = arg;
    }
    return options;
}

void startApp(QMainWindow &window, const LaunchOptions &options)
{
    window.setWindowTitle(QStringLiteral("Vekmora"));
    auto *placeholder = new QLabel(options.sample ? QStringLiteral("Пример офиса — кофейня «Зерно»")
                                                  : QStringLiteral("Vekmora"));
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setObjectName(QStringLiteral("rootPlaceholder"));
    window.setCentralWidget(placeholder);
    if (options.sample)
        openSample(makeSampleApi({}, {}), placeholder);
}

} // namespace vek
