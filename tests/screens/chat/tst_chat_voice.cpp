#include "chat_kit.h"
#include "fake_voice.h"
#include "test_registry.h"

#include "vek_office/core/account/voice.h"
#include "vek_office/screens/chat/chat_parts.h"
#include "vek_office/screens/chat/chat_view.h"

#include <QTest>
#include <QToolButton>

using namespace vek;

class TestChatVoice : public QObject {
    Q_OBJECT

    vektest::ManualClock m_clock{1'750'000'000'000};
    std::unique_ptr<vektest::VoiceRig> m_rig;
    int m_office = 0;

    // Starts dictation and waits until the service heard the start frame.
    void start(ChatView *view)
    {
        vektest::settle(view->micStart());
        QVERIFY(view->voice().listening());
        QVERIFY(vektest::pumpUntil([this] { return m_rig->service->received(0) >= 1; }));
        QCoreApplication::processEvents();
    }
    // Waits for the end of audio, then answers with the final words.
    void finish(const QString &words)
    {
        const qsizetype before = m_rig->service->received(0);
        QVERIFY(vektest::pumpUntil([&] { return m_rig->service->received(0) > before; }));
        m_rig->service->finish(words);
    }

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<vektest::VoiceRig>(m_clock, QStringLiteral("chat-office-%1").arg(++m_office));
    }
    void cleanup()
    {
        m_rig.reset();
    }

    // Pause joins the words after the trimmed text with one space and puts the caret at
    // the end; pause and send wait while the stop runs.
    void pauseJoinsWords()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"));
        view->composer()->setPlainText(QStringLiteral("Сделай  "));
        start(view);
        QCOMPARE(view->bottom(), QStringLiteral("voice"));
        QCOMPARE(view->voiceBar()->shownText(), QStringLiteral("Сделай Говори…"));
        m_rig->service->reply(0, Json{{"tokens", Json::array({Json{{"text", "кофе"}, {"is_final", false}}})}});
        QVERIFY(vektest::pumpUntil([&] { return view->voiceBar()->shownText() == QStringLiteral("Сделай кофе"); }));

        auto pausing = view->micPause();
        QVERIFY(!view->voiceBar()->pauseButton()->isEnabled());
        QVERIFY(!view->voiceBar()->sendButton()->isEnabled());
        auto again = view->micSend(); // pressed again while stopping: nothing
        finish(QStringLiteral("кофе"));
        vektest::settle(std::move(pausing));
        vektest::settle(std::move(again));
        QCOMPARE(view->composer()->toPlainText(), QStringLiteral("Сделай кофе"));
        QCOMPARE(view->composer()->textCursor().position(), view->composer()->toPlainText().size());
        QCOMPARE(view->bottom(), QStringLiteral("composer"));
        QCOMPARE(f.engine.count("/api/ask"), 0);
    }

    void pauseWithoutWords()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"));
        view->composer()->setPlainText(QStringLiteral("как было "));
        start(view);
        auto pausing = view->micPause();
        finish(QString());
        vektest::settle(std::move(pausing));
        QCOMPARE(view->composer()->toPlainText(), QStringLiteral("как было "));
        QVERIFY(view->composer()->hasFocus());
    }

    void sendWithNothingHeard()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"));
        start(view);
        auto sending = view->micSend();
        finish(QString());
        vektest::settle(std::move(sending));
        QCOMPARE(chatkit::ChatFixture::toastText(), QStringLiteral("Ничего не услышал. Попробуй ещё раз."));
        QCOMPARE(f.engine.count("/api/ask"), 0);
    }

    void sendWithWords()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"));
        view->composer()->setPlainText(QStringLiteral("Привет"));
        start(view);
        auto sending = view->micSend();
        finish(QStringLiteral("как дела"));
        vektest::settle(std::move(sending));
        QVERIFY(f.engine.waitForRequests("/api/ask", 1));
        const Json ask = Json::parse(f.engine.requests("/api/ask").first().body.toStdString());
        QCOMPARE(toQString(ask["text"].get<std::string>()), QStringLiteral("Привет как дела"));
    }

    // At the cap the words land in the composer and nothing is sent.
    void capKeepsWords()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"));
        start(view);
        m_rig->service->reply(0, Json{{"tokens", Json::array({Json{{"text", "долгая речь"}, {"is_final", true}}})}});
        QVERIFY(vektest::pumpUntil([&] { return view->voice().words() == QStringLiteral("долгая речь"); }));
        m_clock.advance(Voice::capMs);
        finish(QString());
        QVERIFY(vektest::pumpUntil([&] { return !view->voice().listening(); }));
        QVERIFY(vektest::pumpUntil([&] { return view->composer()->toPlainText() == QStringLiteral("долгая речь"); }));
        QCOMPARE(view->bottom(), QStringLiteral("composer"));
        QCOMPARE(f.engine.count("/api/ask"), 0);
    }

    void cancelLeavesComposer()
    {
        chatkit::ChatFixture f;
        ChatView *view = f.open(QStringLiteral("ann"));
        view->composer()->setPlainText(QStringLiteral(" было "));
        start(view);
        view->voiceBar()->cancelButton()->click();
        QCOMPARE(view->composer()->toPlainText(), QStringLiteral(" было "));
        QCOMPARE(view->bottom(), QStringLiteral("composer"));
    }

    // A chat opened to speak starts listening after its first frame; a start that fails
    // is shown as a toast.
    void listenOnOpen()
    {
        chatkit::ChatFixture f;
        auto *view = new ChatView(*f.store, QStringLiteral("ann"), true, true, {}, &f.host);
        f.host.show();
        view->show();
        QVERIFY(vektest::pumpUntil([&] { return view->voice().listening(); }));
        view->micCancel();

        m_rig->mic = nullptr;
        auto *deaf = new ChatView(*f.store, QStringLiteral("bo"), false, false, {}, &f.host);
        deaf->show();
        m_rig->mic->allowed = false;
        vektest::settle(deaf->micStart());
        QCOMPARE(chatkit::ChatFixture::toastText(), QStringLiteral("Нет доступа к микрофону. Разреши его в Настройках → Vek."));
    }

    void levelDot()
    {
        LevelDot dot;
        dot.setLevel(12);
        QCOMPARE(dot.target(), 1.7);
        dot.setLevel(-6);
        QCOMPARE(dot.target(), 1.35);
        dot.setLevel(30);
        QCOMPARE(dot.target(), 1.7);
    }
};

VEK_TEST(TestChatVoice)
#include "tst_chat_voice.moc"
