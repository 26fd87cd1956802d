#include "test_registry.h"

#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTest>

#include <memory>

// The application a suite runs in follows the Qt modules its layer links, as QTEST_MAIN does.
#if defined(QT_WIDGETS_LIB)
#include "app_style.h"

#include <QApplication>
using TestApp = QApplication;
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
using TestApp = QGuiApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

namespace vektest {

namespace {
QList<QPair<QString, std::function<QObject *()>>> &registry()
{
    static QList<QPair<QString, std::function<QObject *()>>> tests;
    return tests;
}
} // namespace

void registerTest(const char *sourceFile, std::function<QObject *()> make)
{
    QString name = QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName();
    if (name.startsWith(QLatin1String("tst_")))
        name = name.mid(4);
    registry().append({name, std::move(make)});
}

} // namespace vektest

int main(int argc, char *argv[])
{
    TestApp app(argc, argv);
    TestApp::setApplicationName(QStringLiteral("vekmora-tests"));

    QStringList args = app.arguments();
    QString only;
    if (args.size() > 1 && !args.at(1).startsWith(QLatin1Char('-'))) {
        only = args.takeAt(1);
    }
    int failures = 0;
    bool ran = false;
    for (const auto &[name, make] : vektest::registry()) {
        if (!only.isEmpty() && name != only)
            continue;
        ran = true;
#if defined(QT_WIDGETS_LIB)
        // Each case starts from the application's look as the suite began, whatever the case
        // before it set (the app's style sheet, a palette, a font).
        const vektest::KeepAppStyle keep;
#endif
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), args);
    }
    if (!ran) {
        qWarning("no test case named %s", qPrintable(only));
        return 1;
    }
    return failures > 0 ? 1 : 0;
}
