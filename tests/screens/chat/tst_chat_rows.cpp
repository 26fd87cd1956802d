#include "test_registry.h"

#include "vek_office/screens/chat/chat_pics.h"
#include "vek_office/screens/chat/chat_rows.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

using namespace vek;

namespace {

// A log written as letters: m a message from the agent, i the owner's, t a tool step,
// s a system line of kind "note"; each line's text is its letter and place.
QList<LogEntry> logOf(const QString &pattern)
{
    QList<LogEntry> lines;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        LogEntry line;
        const QChar c = pattern.at(i);
        line.kind = c == QLatin1Char('t') ? QStringLiteral("tool")
                    : c == QLatin1Char('i') ? QStringLiteral("in")
                    : c == QLatin1Char('s') ? QStringLiteral("note")
                                            : QStringLiteral("out");
        line.sys = c == QLatin1Char('s');
        line.text = QString(c) + QString::number(i);
        line.at = 1000 + i;
        lines.append(line);
    }
    return lines;
}

// The rows as letters: M for a message, S<n> for a step group of n lines.
QString shape(const QList<ChatRow> &rows)
{
    QStringList out;
    for (const ChatRow &row : rows)
        out.append(row.steps ? QStringLiteral("S%1").arg(row.count) : QStringLiteral("M"));
    return out.join(QLatin1Char(' '));
}

LogEntry step(const QString &text, bool sys = false, std::optional<QString> view = std::nullopt)
{
    LogEntry line;
    line.kind = sys ? QStringLiteral("note") : QStringLiteral("tool");
    line.sys = sys;
    line.text = text;
    line.view = view;
    return line;
}

QByteArray encoded(const char *format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestChatRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void grouping_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("rows");
        QTest::newRow("only tools") << "ttt" << "S3";
        QTest::newRow("tools around a message") << "tmt" << "S1 M S1";
        QTest::newRow("a system line joins the run") << "tstm" << "S3 M";
        QTest::newRow("system lines alone") << "ss" << "S2";
        QTest::newRow("messages") << "imi" << "M M M";
        QTest::newRow("empty") << "" << "";
    }
    void grouping()
    {
        QFETCH(QString, log);
        QFETCH(QString, rows);
        QCOMPARE(shape(chatRows(logOf(log))), rows);
    }

    // Any change keeps the rows of the unchanged beginning and end with their keys and
    // gives exactly the rows a fresh grouping gives.
    void updatesMatchAFreshGrouping()
    {
        QRandomGenerator random(7);
        const QString letters = QStringLiteral("ttmsi");
        for (int round = 0; round < 400; ++round) {
            QString before;
            for (int i = 0, n = random.bounded(0, 14); i < n; ++i)
                before += letters.at(random.bounded(letters.size()));
            const QList<LogEntry> old = logOf(before);
            QList<LogEntry> now = old;
            const int edits = random.bounded(1, 3);
            for (int e = 0; e < edits; ++e) {
                const int what = random.bounded(3);
                if (what == 0 || now.isEmpty()) {
                    LogEntry added = logOf(QString(letters.at(random.bounded(letters.size())))).first();
                    added.text += QStringLiteral("+%1").arg(round * 10 + e);
                    now.insert(random.bounded(int(now.size()) + 1), added);
                } else if (what == 1) {
                    now.removeAt(random.bounded(int(now.size())));
                } else {
                    now[random.bounded(int(now.size()))].pending = true;
                }
            }
            const QList<ChatRow> oldRows = chatRows(old);
            const QList<ChatRow> updated = updateRows(old, oldRows, now);
            const QList<ChatRow> fresh = chatRows(now);
            QCOMPARE(updated.size(), fresh.size());
            QSet<QString> keys;
            for (qsizetype i = 0; i < fresh.size(); ++i) {
                QCOMPARE(updated[i].steps, fresh[i].steps);
                QCOMPARE(updated[i].first, fresh[i].first);
                QCOMPARE(updated[i].count, fresh[i].count);
                keys.insert(updated[i].key);
            }
            QCOMPARE(keys.size(), updated.size());
        }
    }

    // One appended message keeps every row as it was, keys included.
    void appendingKeepsRows()
    {
        const QList<LogEntry> old = logOf(QStringLiteral("imttmi"));
        const QList<ChatRow> rows = chatRows(old);
        QList<LogEntry> now = old;
        now.append(logOf(QStringLiteral("mmmmmmmm")).last());
        const QList<ChatRow> updated = updateRows(old, rows, now);
        QCOMPARE(updated.size(), rows.size() + 1);
        QCOMPARE(updated.mid(0, rows.size()), rows);
        // A step joining the last run changes only that row.
        QList<LogEntry> more = logOf(QStringLiteral("imttm"));
        const QList<ChatRow> before = chatRows(more.mid(0, 4));
        const QList<ChatRow> after = updateRows(more.mid(0, 4), before, logOf(QStringLiteral("imttt")));
        QCOMPARE(after.mid(0, 2), before.mid(0, 2));
        QCOMPARE(after.last().count, 3);
        // Equal lines get keys of their own.
        LogEntry twice = logOf(QStringLiteral("m")).first();
        const QList<ChatRow> doubled = chatRows({twice, twice});
        QVERIFY(doubled[0].key != doubled[1].key);
    }

    void stepLinesAndTitles_data()
    {
        QTest::addColumn<QList<LogEntry>>("group");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("title");
        const LogEntry a = step(QStringLiteral("Read file")), b = step(QStringLiteral("Bash: ls"));
        const QString pa = plainStep(a.text), pb = plainStep(b.text);
        QTest::newRow("A A B A merges the first two")
            << QList<LogEntry>{a, a, b, a} << false << QStringList{pa + QStringLiteral(" ×2"), pb, pa}
            << QStringLiteral("Сделал шагов: 4");
        QTest::newRow("three equal steps: one line") << QList<LogEntry>{a, a, a} << false
                                                     << QStringList{pa + QStringLiteral(" ×3")}
                                                     << QStringLiteral("Сделал шагов: 3");
        QTest::newRow("one step") << QList<LogEntry>{b} << false << QStringList{pb} << pb;
        QTest::newRow("running") << QList<LogEntry>{a, b} << true << QStringList{pa, pb}
                                 << QStringLiteral("Работает: ") + pb;
        const LogEntry edit = step(QStringLiteral("Edit")), blank = step(QStringLiteral("  "));
        QTest::newRow("running on a bare tool name: the word once")
            << QList<LogEntry>{a, edit} << true << QStringList{pa, QStringLiteral("работает")} << QStringLiteral("Работает");
        QTest::newRow("running on a blank step") << QList<LogEntry>{blank} << true << QStringList{QString()}
                                                 << QStringLiteral("Работает");
        QTest::newRow("system lines: their view, the last one's title")
            << QList<LogEntry>{step(QStringLiteral("x"), true, QStringLiteral("Начал задачу")),
                               step(QStringLiteral("Сохранил"), true)}
            << false << QStringList{QStringLiteral("Начал задачу"), QStringLiteral("Сохранил")}
            << QStringLiteral("Сохранил");
    }
    void stepLinesAndTitles()
    {
        QFETCH(QList<LogEntry>, group);
        QFETCH(bool, running);
        QFETCH(QStringList, lines);
        QFETCH(QString, title);
        const QList<StepLine> steps = stepLines(group, 0, group.size());
        QStringList shown;
        for (const StepLine &s : steps)
            shown.append(s.n >= 2 ? s.text + QStringLiteral(" ×") + QString::number(s.n) : s.text);
        QCOMPARE(shown, lines);
        QCOMPARE(stepTitle(group, 0, group.size(), steps, running), title);
    }

    void markers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("rest");
        QTest::newRow("only markers") << QStringLiteral("[Картинка: /u/a.png]\n[Картинка: /u/b.png]")
                                      << QStringList{"/u/a.png", "/u/b.png"} << QStringList{} << QString();
        QTest::newRow("text between markers stays")
            << QStringLiteral("Вот\n\n[Картинка: a.png]\nи ещё\n[Картинка: b.png]") << QStringList{"a.png", "b.png"}
            << QStringList{} << QStringLiteral("Вот\nи ещё");
        QTest::newRow("an empty path is text") << QStringLiteral("[Картинка: ]") << QStringList{} << QStringList{}
                                               << QStringLiteral("[Картинка: ]");
        QTest::newRow("a blank path is text") << QStringLiteral("a [Картинка:   ]") << QStringList{} << QStringList{}
                                              << QStringLiteral("a [Картинка:   ]");
        QTest::newRow("file and pictures") << QStringLiteral("Посмотри файл.\n\n[Файл: /d/r.pdf]\n\n[Картинка: /u/p.png]")
                                           << QStringList{"/u/p.png"} << QStringList{"/d/r.pdf"}
                                           << QStringLiteral("Посмотри файл.");
        QTest::newRow("a file path cut by a line break is text")
            << QStringLiteral("[Файл: /d/a\nb]") << QStringList{} << QStringList{} << QStringLiteral("[Файл: /d/a\nb]");
    }
    void markers()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, files);
        QFETCH(QString, rest);
        const Split pics = splitPics(text);
        QCOMPARE(pics.paths, pictures);
        const Split f = fileMarks(pics.rest);
        QCOMPARE(f.paths, files);
        QCOMPARE(f.rest, rest);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QString>("message");
        QTest::newRow("one picture, no text") << QString() << QString() << QStringList{"/u/1.png"}
                                              << QStringLiteral("Посмотри картинку.\n\n[Картинка: /u/1.png]");
        QTest::newRow("three pictures with text")
            << QStringLiteral("Сравни") << QString() << QStringList{"/u/1.png", "/u/2.png", "/u/3.png"}
            << QStringLiteral("Сравни\n\n[Картинка: /u/1.png]\n[Картинка: /u/2.png]\n[Картинка: /u/3.png]");
        QTest::newRow("a file and two pictures, no text")
            << QString() << QStringLiteral("/d/a.zip") << QStringList{"/u/1.png", "/u/2.png"}
            << QStringLiteral("Посмотри файл.\n\n[Файл: /d/a.zip]\n\n[Картинка: /u/1.png]\n[Картинка: /u/2.png]");
        QTest::newRow("text alone") << QStringLiteral("Привет") << QString() << QStringList{} << QStringLiteral("Привет");
    }
    void messages()
    {
        QFETCH(QString, body);
        QFETCH(QString, file);
        QFETCH(QStringList, pictures);
        QFETCH(QString, message);
        QCOMPARE(withMarkers(body, file.isEmpty() ? std::nullopt : std::optional<QString>(file), pictures), message);
    }

    // Marker paths from outside never leave the upload folder of the engine.
    void uploadPaths()
    {
        QCOMPARE(uploadPath(QStringLiteral("/Users/a/uploads/p.png")), std::optional<QString>("/api/upload/p.png"));
        QCOMPARE(uploadPath(QStringLiteral("p.png")), std::optional<QString>("/api/upload/p.png"));
        QCOMPARE(uploadPath(QStringLiteral("/a/..")), std::nullopt);
        QCOMPARE(uploadPath(QStringLiteral(".")), std::nullopt);
        QCOMPARE(uploadPath(QStringLiteral("/a/")), std::nullopt);
        const VekApi api(QStringLiteral("http://127.0.0.1:9"), QString());
        const auto odd = chatPicture(api, QStringLiteral("/x/a?b#c%.png"));
        QVERIFY(odd);
        QCOMPARE(odd->url(), QStringLiteral("http://127.0.0.1:9/api/upload/a%3Fb%23c%25.png"));
        QVERIFY(!chatPicture(api, QStringLiteral("..")));
        QVERIFY(!markerSafe(QStringLiteral("/a]b")));
        QVERIFY(!markerSafe(QStringLiteral("/a\nb")));
        QVERIFY(markerSafe(QStringLiteral("/a/b.png")));
    }

    void pictureTypes()
    {
        QByteArray png8("\x89PNG\r\n\x1a\n", 8);
        QCOMPARE(picMime(png8), std::nullopt);
        QCOMPARE(picMime(png8 + 'x'), std::optional<QString>("image/png"));
        QCOMPARE(picMime(QByteArray("\xFF\xD8\xFF\xE0", 4)), std::optional<QString>("image/jpeg"));
        QCOMPARE(picMime(QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)), std::optional<QString>("image/webp"));
        // A BMP goes up as the PNG of its first frame; bytes that are no picture fail.
        const auto [bytes, type] = picForUpload(encoded("BMP"));
        QCOMPARE(type, QStringLiteral("image/png"));
        QCOMPARE(picMime(bytes), std::optional<QString>("image/png"));
        QVERIFY_THROWS_EXCEPTION(VekApiError, picForUpload(QByteArray("not a picture")));
        const QByteArray jpeg = encoded("JPEG");
        QCOMPARE(picForUpload(jpeg).first, jpeg);
    }

    void pictureLayout()
    {
        QCOMPARE(BubblePics::layoutSize(1, 400, 2.0), QSize(360, 180));
        QCOMPARE(BubblePics::layoutSize(2, 400), QSize(190, 92));
        QCOMPARE(BubblePics::layoutSize(5, 200), QSize(190, 3 * 92 + 2 * 6));
    }
};

VEK_TEST(TestChatRows)
#include "tst_chat_rows.moc"
