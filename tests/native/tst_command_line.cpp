// The program asked for its help or its version: it prints them and ends without a window,
// so no display is needed.

#include "patience.h"
#include "test_registry.h"

#include <QProcess>
#include <QTest>

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printsAndEnds_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("printed");
        const QStringList options{QStringLiteral("--sample"),           QStringLiteral("vekmora:"),
                                  QStringLiteral("--size="),            QStringLiteral("--screenshot="),
                                  QStringLiteral("--quit-after-first-frame"), QStringLiteral("--first-frame="),
                                  QStringLiteral("--help"),             QStringLiteral("--version")};
        QTest::newRow("--help") << "--help" << options;
        QTest::newRow("-h") << "-h" << options;
        QTest::newRow("--version") << "--version" << QStringList{QStringLiteral("vekmora 0.")};
        QTest::newRow("-v") << "-v" << QStringList{QStringLiteral("vekmora 0.")};
        QTest::newRow("--help with --sample") << "--help" << options;
    }
    void printsAndEnds()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, printed);
        QProcess program;
        // Without a display the window could not be built: the answer comes before it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(env);
        QStringList arguments{option};
        if (QByteArray(QTest::currentDataTag()).contains("--sample"))
            arguments << QStringLiteral("--sample");
        program.start(QStringLiteral(VEK_BUILD_DIR "/native/vekmora"), arguments);
        QVERIFY(program.waitForFinished(vektest::patienceMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        QVERIFY2(program.exitCode() == 0, qPrintable(QString::fromUtf8(program.readAllStandardError())));
        for (const QString &text : printed)
            QVERIFY2(out.contains(text), qPrintable(text + QStringLiteral(" is not in:\n") + out));
    }
};

VEK_TEST(CommandLineTest)
#include "tst_command_line.moc"
