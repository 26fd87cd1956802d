// The API keys page: its rows, the key dialog's bodies for a known and another service,
// the paste (trimmed, the clipboard cleared), the refusal to send a key where a secret may
// not go (the cloud relay, plain http to another computer) with nothing on the wire, the
// engine's refusal, and the removal.

#include "fake_rtdb.h"
#include "settings_kit.h"
#include "test_registry.h"

#include "vek_office/core/engine/relay.h"
#include "vek_office/core/engine/secret_route.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/keys_page.h"
#include "vek_office/screens/settings/settings_parts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

using namespace vek;
using namespace setupkit;
using vektest::settle;

namespace {

const QByteArray keysReply =
    "{\"keys\":[{\"id\":\"gemini\",\"name\":\"Gemini\",\"set\":true,\"tail\":\"x9Q2\",\"note\":\"картинки\","
    "\"url\":\"https://aistudio.example/key\"},{\"id\":\"suno\",\"name\":\"Suno\",\"set\":false,\"note\":\"музыка\"},"
    "\"не запись\"]}";

KeyForm *openForm(Office &o)
{
    AlertDialog *dialog = dialogOn(o);
    return dialog ? dialog->findChild<KeyForm *>() : nullptr;
}

QPushButton *saveButton(Office &o)
{
    AlertDialog *dialog = dialogOn(o);
    return dialog ? dialog->button(QStringLiteral("Сохранить")) : nullptr;
}

} // namespace

class TestSettingsKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsAndSaving()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/keys", vektest::Reply::json(keysReply));
        o.engine.route("POST", "/api/keys", vektest::Reply::json("{\"ok\":true}"));
        auto *page = new KeysPage(*o.store);
        Pushed shown(o, page);
        TitledRow *gemini = nullptr;
        QTRY_VERIFY((gemini = page->findChild<TitledRow *>(QStringLiteral("key-gemini"))) != nullptr);
        QCOMPARE(gemini->subtitle(), QStringLiteral("Ключ вставлен · …x9Q2"));
        QCOMPARE(gemini->subtitleTone(), Tone::green);
        QCOMPARE(gemini->iconTone(), Tone::green);
        TitledRow *suno = page->findChild<TitledRow *>(QStringLiteral("key-suno"));
        QCOMPARE(suno->subtitle(), QStringLiteral("музыка"));
        QCOMPARE(suno->iconTone(), Tone::muted);
        QVERIFY(buttonLabelled(suno, QStringLiteral("Вставить")));
        QVERIFY(buttonLabelled(gemini, QStringLiteral("Заменить")));

        // A known service: pasted with spaces and a line break, stored trimmed, clipboard cleared.
        buttonLabelled(suno, QStringLiteral("Вставить"))->click();
        KeyForm *form = openForm(o);
        QVERIFY(form);
        QCOMPARE(dialogOn(o)->title(), QStringLiteral("Ключ Suno"));
        QVERIFY(!form->nameField());
        QVERIFY(!form->findChild<QLabel *>(QStringLiteral("where")));
        QCOMPARE(form->keyField()->echoMode(), QLineEdit::Password);
        QVERIFY(!saveButton(o)->isEnabled()); // blank: nothing to save
        QGuiApplication::clipboard()->setText(QStringLiteral("  sk-secret-123 \n"));
        form->findChild<QAbstractButton *>(QStringLiteral("paste"))->click();
        QCOMPARE(form->keyField()->text(), QStringLiteral("sk-secret-123"));
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        QVERIFY(saveButton(o)->isEnabled());
        saveButton(o)->click();
        QTRY_VERIFY(!AlertDialog::topmost(&o.window));
        QTRY_COMPARE(o.engine.requests("/api/keys").size(), 3); // the load, the save, the reload
        QCOMPARE(o.engine.requests("/api/keys").at(1).method, QByteArray("POST"));
        QCOMPARE(o.engine.requests("/api/keys").at(1).body, QByteArray(R"({"id":"suno","value":"sk-secret-123"})"));
        QCOMPARE(o.engine.requests("/api/keys").at(2).method, QByteArray("GET"));

        // Another service: its name and no id; the engine's refusal stays in the dialog
        // without repeating the key.
        o.engine.route("POST", "/api/keys", vektest::Reply::json(R"({"error":"ключ sk-bad не подошёл"})", 400));
        page->findChild<QPushButton *>(QStringLiteral("other"))->click();
        form = openForm(o);
        QVERIFY(form->nameField());
        form->nameField()->setText(QStringLiteral(" Kling "));
        form->keyField()->setText(QStringLiteral("sk-bad"));
        saveButton(o)->click();
        QTRY_VERIFY(!form->error().isEmpty());
        QCOMPARE(form->error(), QStringLiteral("ключ ••• не подошёл"));
        QCOMPARE(form->keyField()->text(), QStringLiteral("sk-bad"));
        QCOMPARE(o.engine.requests("/api/keys").last().body, QByteArray(R"({"name":"Kling","value":"sk-bad"})"));
        QVERIFY(answer(o, QStringLiteral("Отмена")));
    }

    void removal()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/keys", vektest::Reply::json(keysReply));
        o.engine.route("POST", "/api/keys", vektest::Reply::json("{\"error\":\"занято\"}", 500));
        auto *page = new KeysPage(*o.store);
        Pushed shown(o, page);
        QAbstractButton *drop = nullptr;
        QTRY_VERIFY((drop = page->findChild<QAbstractButton *>(QStringLiteral("remove"))) != nullptr);
        drop->click();
        QCOMPARE(dialogOn(o)->title(), QStringLiteral("Убрать ключ Gemini?"));
        QVERIFY(answer(o, QStringLiteral("Отмена")));
        QCOMPARE(o.engine.requests("/api/keys").size(), 1);
        drop->click();
        QVERIFY(answer(o, QStringLiteral("Убрать")));
        QTRY_COMPARE(Office::toastText(), QStringLiteral("занято"));
        QCOMPARE(o.engine.requests("/api/keys").last().body, QByteArray(R"({"id":"gemini","value":""})"));
        QCOMPARE(o.engine.count("/api/keys"), 2); // no reload after a failure
    }

    void secretRoute_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("loopback") << "loopback" << true;
        QTest::newRow("https") << "https" << true;
        QTest::newRow("lan http") << "lan" << false;
        QTest::newRow("relay") << "relay" << false;
    }
    void secretRoute()
    {
        QFETCH(QString, way);
        QFETCH(bool, allowed);
        Office o;
        o.online();
        vektest::FakeRtdb db;
        Relay::setDatabaseUrl(db.baseUrl());
        o.engine.route("POST", "/api/keys", vektest::Reply::json("{\"ok\":true}"));
        if (way == "https")
            o.store->api = VekApi(QStringLiteral("https://office.example:4777"), QString());
        else if (way == "lan")
            o.store->api = VekApi(QStringLiteral("http://192.168.1.20:4777"), QString());
        else if (way == "relay")
            o.store->api = VekApi(VekApi::relayBase(), QStringLiteral("t"), std::make_shared<Relay>(QStringLiteral("t")));
        QCOMPARE(!secretRefusal(o.store->api).has_value(), allowed);

        auto *host = new QWidget;
        Pushed shown(o, host);
        const Json entry{{"id", "gemini"}, {"name", "Gemini"}};
        auto asked = KeyForm::ask(host, *o.store, entry);
        KeyForm *form = openForm(o);
        QVERIFY(form);
        form->keyField()->setText(QStringLiteral("sk-live-777"));
        // Refused: the dialog says why at once and the save stays off.
        QCOMPARE(saveButton(o)->isEnabled(), allowed);
        QCOMPARE(form->error().isEmpty(), allowed);
        if (way == "loopback") {
            saveButton(o)->click();
            QTRY_VERIFY(asked.isReady());
            QCOMPARE(o.engine.requests("/api/keys").last().body, QByteArray(R"({"id":"gemini","value":"sk-live-777"})"));
        } else if (!allowed) {
            // Even a save forced past the button sends nothing anywhere.
            settle(form->save());
            QVERIFY(o.settle());
            QVERIFY(!form->error().isEmpty());
            QVERIFY(!form->error().contains(QStringLiteral("sk-live")));
            QCOMPARE(o.engine.count("/api/keys"), 0);
            QVERIFY(!QString::fromStdString(db.value().dump()).contains(QStringLiteral("sk-live")));
            QVERIFY(answer(o, QStringLiteral("Отмена")));
        } else {
            QVERIFY(answer(o, QStringLiteral("Отмена")));
        }
        Relay::setDatabaseUrl({});
    }

    void switchedRouteRefusesAtSending()
    {
        // The store switched to the relay while the dialog was open: the key is not sent.
        Office o;
        o.online();
        auto *host = new QWidget;
        Pushed shown(o, host);
        auto asked = KeyForm::ask(host, *o.store, Json{{"id", "suno"}, {"name", "Suno"}});
        KeyForm *form = openForm(o);
        form->keyField()->setText(QStringLiteral("sk-live-1"));
        QVERIFY(saveButton(o)->isEnabled());
        o.store->api = VekApi(VekApi::relayBase(), QStringLiteral("t"), std::make_shared<Relay>(QStringLiteral("t")));
        settle(form->save());
        QVERIFY(form->error().contains(QStringLiteral("через облако")));
        QCOMPARE(o.engine.count("/api/keys"), 0);
        QVERIFY(answer(o, QStringLiteral("Отмена")));
    }
};

VEK_TEST(TestSettingsKeys)
#include "tst_settings_keys.moc"
