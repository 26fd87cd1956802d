// What the owner reads never names another desktop: the office runs on this computer or
// on another one, so no text says "Мак", "macOS", "Finder" or "Терминал". Every string
// literal of the library and the program is read (comments are skipped), and so are the
// sample office's texts.

#include "test_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

const QRegularExpression &foreignDesktop()
{
    static const QRegularExpression re(QStringLiteral("(?<![\\p{L}\\p{N}_])(Мак(а|е|ом|у)?|macOS|Finder|Терминал\\p{L}*)"
                                                      "(?![\\p{L}\\p{N}_])"));
    return re;
}

// The string literals of a C++ source, with their line numbers; comments are left out.
QList<std::pair<int, QString>> literals(const QString &source)
{
    QList<std::pair<int, QString>> out;
    int line = 1;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = source.at(i);
        if (ch == QLatin1Char('\n')) {
            ++line;
        } else if (ch == QLatin1Char('/') && i + 1 < n && source.at(i + 1) == QLatin1Char('/')) {
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
            --i;
        } else if (ch == QLatin1Char('/') && i + 1 < n && source.at(i + 1) == QLatin1Char('*')) {
            i += 2;
            while (i + 1 < n && !(source.at(i) == QLatin1Char('*') && source.at(i + 1) == QLatin1Char('/'))) {
                if (source.at(i) == QLatin1Char('\n'))
                    ++line;
                ++i;
            }
            ++i;
        } else if (ch == QLatin1Char('\'')) {
            // A character literal: skip it, so a quote inside it starts no string.
            ++i;
            while (i < n && source.at(i) != QLatin1Char('\'')) {
                if (source.at(i) == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
        } else if (ch == QLatin1Char('"')) {
            QString text;
            const int at = line;
            ++i;
            while (i < n && source.at(i) != QLatin1Char('"')) {
                if (source.at(i) == QLatin1Char('\\') && i + 1 < n) {
                    text += source.at(i);
                    ++i;
                }
                if (source.at(i) == QLatin1Char('\n'))
                    ++line;
                text += source.at(i);
                ++i;
            }
            out.append({at, text});
        }
    }
    return out;
}

QString read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestUserTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The reader finds a literal and skips what only looks like one.
    void reader()
    {
        const auto found = literals(QStringLiteral("// \"Мак\" in a comment\nint a = '\"'; /* \"Finder\" */\n"
                                                   "auto t = QStringLiteral(\"на Маке \\\"x\\\"\");\n"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().first, 3);
        QVERIFY(foreignDesktop().match(found.first().second).hasMatch());
        QVERIFY(!foreignDesktop().match(QStringLiteral("QTextBoundaryFinder Макет")).hasMatch());
        QVERIFY(foreignDesktop().match(QStringLiteral("Открылись Терминал и браузер")).hasMatch());
    }

    void noForeignDesktop()
    {
        const QString root = QStringLiteral(VEK_SOURCE_DIR);
        QStringList hits;
        int files = 0;
        for (const QString &folder : {QStringLiteral("/vek_office"), QStringLiteral("/native")}) {
            QDirIterator it(root + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                ++files;
                for (const auto &[line, text] : literals(read(path)))
                    if (foreignDesktop().match(text).hasMatch())
                        hits << path.mid(root.size() + 1) + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + text;
            }
        }
        QDirIterator demo(root + QStringLiteral("/assets/demo"), {QStringLiteral("*.json")}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (demo.hasNext()) {
            const QString path = demo.next();
            ++files;
            const QStringList lines = read(path).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                if (foreignDesktop().match(lines.at(i)).hasMatch())
                    hits << path.mid(root.size() + 1) + QLatin1Char(':') + QString::number(i + 1);
        }
        QVERIFY(files > 100);
        QVERIFY2(hits.isEmpty(), qPrintable(hits.join(QLatin1Char('\n'))));
    }
};

VEK_TEST(TestUserTexts)
#include "tst_user_texts.moc"
