#include "async_wait.h"
#include "fake_voice.h"
#include "manual_clock.h"
#include "media_kit.h"
#include "test_registry.h"

#include "vek_office/core/account/voice.h"
#include "vek_office/core/platform/microphone.h"
#include "vek_office/core/platform/wake_lock.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace vek;
using namespace mediatest;

class TestVoiceField : public QObject {
    Q_OBJECT

    vektest::ManualClock m_clock;
    std::unique_ptr<vektest::VoiceRig> m_rig;
    int m_office = 0;

    // Says words as the service's interim reply on the field's connection.
    void say(const char *words)
    {
        m_rig->service->reply(0, Json{{"tokens", Json::array({Json{{"text", words}, {"is_final", false}}})}});
    }

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<vektest::VoiceRig>(m_clock, QStringLiteral("field-office-%1").arg(++m_office));
    }
    void cleanup()
    {
        m_rig.reset();
    }

    // The words go after the trimmed text that was there; each update hands the whole text
    // on; text typed meanwhile is replaced.
    void dictation_data()
    {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("one word with spaces") << 3 << QStringLiteral("  Привет  ") << QStringLiteral("Привет добрый день");
        QTest::newRow("empty field") << 3 << QString() << QStringLiteral("добрый день");
        QTest::newRow("single line") << 1 << QStringLiteral("Привет") << QStringLiteral("Привет добрый день");
    }
    void dictation()
    {
        QFETCH(int, maxLines);
        QFETCH(QString, before);
        QFETCH(QString, after);
        MediaWorld world;
        VoiceTextField field(QStringLiteral("Комментарий к ответу (необязательно)"), 1, maxLines, world.window.get());
        QCOMPARE(field.singleLine(), maxLines == 1);
        QCOMPARE(field.editor()->inputMethodHints().testFlag(Qt::ImhMultiLine), maxLines != 1);
        field.setText(before);
        QStringList changes;
        int listens = 0;
        field.onChanged = [&](const QString &text) { changes << text; };
        field.onListen = [&] { ++listens; };

        field.toggle();
        QTRY_VERIFY(field.listening());
        QCOMPARE(listens, 1);
        QCOMPARE(field.micButton()->toolTip(), QStringLiteral("Остановить запись"));
        QCOMPARE(field.shownHint(), before.isEmpty() ? QStringLiteral("Говори…") : QStringLiteral("Комментарий к ответу (необязательно)"));
        QTRY_COMPARE(m_rig->service->clients.size(), 1);

        say("добрый");
        QTRY_COMPARE(changes.size(), 1);
        field.setText(field.text() + QStringLiteral(" напечатано")); // typed meanwhile
        say("добрый день");
        QTRY_COMPARE(field.text(), after);
        QCOMPARE(changes.last(), after);
        QCOMPARE(field.caret(), int(after.size()));
        QCOMPARE(field.shownHint(), QStringLiteral("Комментарий к ответу (необязательно)"));
        m_rig->mic->stop(); // the service ends
        Voice &voice = field.voice();
        voice.cancel();
        QVERIFY(!field.listening());
        QCOMPARE(field.micButton()->toolTip(), QStringLiteral("Сказать голосом"));
    }

    // A start that fails shows its text once and stays idle.
    void failedStart()
    {
        MediaWorld world;
        Voice::setEngine(std::nullopt);
        VoiceTextField field(QStringLiteral("Сообщение исполнителю"), 1, 5, world.window.get());
        field.toggle();
        QTRY_COMPARE(world.toastText(), QStringLiteral("Нет связи с офисом"));
        QVERIFY(!field.listening());
        QVERIFY(!field.voice().error());
        QCOMPARE(field.text(), QString());
    }

    // The field grows from its least to its most lines, then scrolls.
    void lines()
    {
        MediaWorld world;
        VoiceTextField field(QStringLiteral("Например"), 2, 4, world.window.get());
        field.resize(300, 200);
        world.window->show();
        auto *area = qobject_cast<QPlainTextEdit *>(field.editor());
        QVERIFY(area);
        const int two = area->height();
        field.setText(QStringLiteral("1\n2\n3"));
        QTRY_VERIFY(area->height() > two);
        const int three = area->height();
        field.setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
        QTRY_VERIFY(area->height() > three);
        const int most = area->height();
        field.setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
        QCOMPARE(area->height(), most);
    }
    // The text is 15 px, in a single-line and a multi-line field, also once the field is
    // shown under the application's style sheet and while it listens; the empty field
    // shows no scroll bar, and its lines all fit.
    void textSize_data()
    {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("text");
        QTest::newRow("one line, empty") << 1 << QString();
        QTest::newRow("three lines, empty") << 3 << QString();
        QTest::newRow("three lines, two written") << 3 << QStringLiteral("первая\nвторая");
        QTest::newRow("six lines, three written") << 6 << QStringLiteral("1\n2\n3");
    }
    void textSize()
    {
        QFETCH(int, maxLines);
        QFETCH(QString, text);
        MediaWorld world;
        VoiceTextField field(QStringLiteral("Комментарий к ответу (необязательно)"), 1, maxLines, world.window.get());
        field.resize(360, 200);
        field.setText(text);
        world.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(world.window.get()));
        const qreal wanted = nunito(15, 600).pointSizeF();
        QCOMPARE(field.editor()->font().pointSizeF(), wanted);
        if (auto *area = qobject_cast<QPlainTextEdit *>(field.editor())) {
            QVERIFY(!area->verticalScrollBar()->isVisible());
            QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        }
        field.toggle();
        QTRY_VERIFY(field.listening());
        QCOMPARE(field.editor()->font().pointSizeF(), wanted);
    }
};

VEK_TEST(TestVoiceField)
#include "tst_voice_field.moc"
