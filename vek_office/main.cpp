#include "vek_office/main.h"

#include "vek_office/prefs.h"
#include "vek_office/store.h"

#include <QLabel>
#include <QMainWindow>

namespace vek {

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

    // The one store lives as long as the window; the preferences as long as the process.
    static Prefs prefs;
    auto *store = new VekStore(prefs, &window);
    store->start(options.sample);
}

} // namespace vek
