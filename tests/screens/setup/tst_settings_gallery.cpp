// Pictures of the settings' pages and sheets, both palettes, wide and narrow, under the
// build folder's gallery: providers and the connect sheet, keys and the key dialog,
// permission rules, kits, services with the guide sheet and the compact request card.

#include "gallery_kit.h"
#include "settings_kit.h"
#include "test_registry.h"

#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/settings/connections_page.h"
#include "vek_office/screens/settings/keys_page.h"
#include "vek_office/screens/settings/kits_page.h"
#include "vek_office/screens/settings/perms_page.h"
#include "vek_office/screens/settings/setup_page.h"
#include "vek_office/screens/settings/setup_request_card.h"

#include <QFile>
#include <QTest>

using namespace vek;
using namespace setupkit;

namespace {

// A sheet's or card's content on the page background.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(QWidget *content)
    {
        fillWithPageColour(this);
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(20, 20, 20, 20);
        box->addWidget(content);
        box->addStretch(1);
    }
};

void staffed(Office &o)
{
    Json meta = officeMeta();
    meta["staff"].push_back({{"id", "ann"}, {"dept", "dir"}, {"name", "Аня"}, {"role", "Бариста"}});
    meta["staff"].push_back({{"id", "bo"}, {"dept", "dir"}, {"name", "Бо"}, {"role", "Пекарь"}});
    o.store->_applyMeta(meta);
}

} // namespace

class TestSettingsGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void providers()
    {
        Office o;
        o.online();
        staffed(o);
        const Json reply{
            {"active", "claude"},
            {"onChatgpt", {"ann"}},
            {"providers",
             Json::array({{{"id", "claude"}, {"name", "Claude"}, {"app", "Claude Code"}, {"version", "2.0.14"}, {"installed", true},
                           {"signedIn", true}, {"runs", true}, {"plan", "Max"}},
                          {{"id", "chatgpt"}, {"name", "ChatGPT"}, {"app", "Codex"}, {"installed", true}, {"signedIn", false},
                           {"runs", true}, {"note", "вход устарел"}, {"install", "https://example.com/codex"}}})}};
        o.engine.route("GET", "/api/providers", vektest::Reply::json(QByteArray::fromStdString(reply.dump())));
        QVERIFY(QFile::exists(galleryPicture(QStringLiteral("settings-providers.png"), 700,
                                             [&](bool) { return new ConnectionsPage(*o.store); })));
        QVERIFY(o.engine.count("/api/providers") >= 4); // each of the four screens had its answer
        const Json claude{{"id", "claude"}, {"name", "Claude"}, {"app", "Claude Code"}, {"installed", false},
                          {"runs", true}, {"install", "https://example.com/claude"}};
        galleryPicture(QStringLiteral("settings-connect-sheet.png"), 800,
                       [&](bool) { return new Backdrop(new ConnectSheet(*o.store, claude)); });
    }

    void keys()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/keys",
                       vektest::Reply::json("{\"keys\":[{\"id\":\"gemini\",\"name\":\"Gemini\",\"set\":true,\"tail\":\"x9Q2\"},"
                                            "{\"id\":\"suno\",\"name\":\"Suno\",\"set\":false,\"note\":\"Музыка для роликов\"}]}"));
        galleryPicture(QStringLiteral("settings-keys.png"), 600, [&](bool) { return new KeysPage(*o.store); });
        const Json entry{{"id", "gemini"}, {"name", "Gemini"}, {"url", "https://aistudio.example/key"}};
        galleryPicture(QStringLiteral("settings-key-dialog.png"), 600, [&](bool) { return new KeysPage(*o.store); },
                       [&](QWidget *w) {
                           KeyForm::ask(w, *o.store, entry);
                           QVERIFY(vektest::waitFor([w] { return w->window()->findChild<KeyForm *>(); }));
                       });
        QVERIFY(o.engine.count("/api/keys") >= 8); // each of the eight screens had its keys
    }

    void perms()
    {
        Office o;
        o.online();
        staffed(o);
        o.engine.route(
            "GET", "/api/perms",
            vektest::Reply::json(QByteArray::fromStdString(
                Json{{"requests", Json::array({{{"id", "a"}, {"agentId", "ann"}, {"what", "npm publish"}, {"status", "allowed"},
                                                {"scope", "all"}, {"at", 1'750'000'000'000LL - 3'600'000}},
                                               {{"id", "b"}, {"agentId", "bo"}, {"what", "rm -rf build"}, {"status", "blocked"},
                                                {"note", "удаление только через корзину"}, {"at", 1'750'000'000'000LL}}})},
                     {"agents", {{"ann", {"Bash(git:*)", "Bash(npm:*)", "mcp__claude_ai_Buffer"}}}},
                     {"staff", {"Bash(ls:*)"}},
                     {"deny", {"rm -rf", "Bash(sudo:*)"}}}
                    .dump())));
        galleryPicture(QStringLiteral("settings-perms.png"), 1100, [&](bool) { return new PermsPage(*o.store); });
        QVERIFY(o.engine.count("/api/perms") >= 4); // each of the four screens had its answer
    }

    void kits()
    {
        Office o;
        o.online();
        const Json reply{
            {"kits",
             Json::array({{{"id", "ads"}, {"name", "Реклама"}, {"about", "Запускает и ведёт рекламу"}, {"folder", "ads"},
                           {"roles", Json::array({{{"role", "Таргетолог"}, {"badge", "🎯"}, {"why", "ведёт кампании"}},
                                                  {{"role", "Дизайнер"}, {"badge", "🎨"}}})},
                           {"repos", {"a", "b", "c"}}, {"extras", Json::array({{{"name", "skills"}, {"terms", "своя лицензия"}}})},
                           {"requires", Json::array({{{"ok", false}, {"need", true}, {"title", "ffmpeg"}}})}},
                          {{"id", "law"}, {"name", "Юристы"}, {"about", "Договоры и претензии"}, {"folder", "law"},
                           {"roles", Json::array({{{"role", "Юрист"}, {"badge", "⚖️"}}})}, {"repos", Json::array()},
                           {"extras", Json::array()}}})},
            {"hired", Json::array({{{"id", "law"}, {"dept", "d"}, {"name", "Юристы"}, {"staff", {"x"}}}})},
            {"jobs", Json::array({{{"id", "ads"}, {"status", "running"}, {"step", 3}, {"total", 4}, {"text", "инструменты"}}})}};
        o.engine.route("GET", "/api/kits", vektest::Reply::json(QByteArray::fromStdString(reply.dump())));
        galleryPicture(QStringLiteral("settings-kits.png"), 1000, [&](bool) { return new KitsPage(*o.store); });
        QVERIFY(o.engine.count("/api/kits") >= 4); // each of the four screens had its answer
    }

    void services()
    {
        Office o;
        o.online();
        staffed(o);
        const Json guides = Json::array(
            {{{"id", "mail"}, {"title", "Почта"}, {"summary", "Письма клиентам"}, {"status", "missing"},
              {"steps", Json::array({{{"text", "Открой страницу коннекторов"}, {"where", "computer"},
                                      {"action", {{"type", "url"}, {"label", "Открыть страницу"}, {"url", "https://x.example"}}}},
                                     {{"text", "Вставь ключ"}, {"action", {{"type", "keys"}, {"label", "Ключи API"}}}}})}},
             {{"id", "cal"}, {"title", "Календарь"}, {"status", "ok"}, {"steps", Json::array()}},
             {{"id", "tg"}, {"title", "Телеграм"}, {"status", "auth"}, {"steps", Json::array()}}});
        const Json request{{"id", "q"}, {"agentId", "ann"}, {"guide", "mail"}, {"title", "Почта"},
                           {"why", "Нужно отправить счёт клиенту до вечера"}, {"status", "pending"}};
        const Json doc{{"guides", guides}, {"requests", Json::array({request})}, {"checking", true}, {"error", "таймаут"}};
        o.engine.route("GET", "/api/setup", vektest::Reply::json(QByteArray::fromStdString(doc.dump())));
        galleryPicture(QStringLiteral("settings-services.png"), 900, [&](bool) { return new SetupPage(*o.store); });
        QVERIFY(o.engine.count("/api/setup") >= 4); // each of the four screens had its answer
        galleryPicture(QStringLiteral("settings-guide-sheet.png"), 900, [&](bool) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->addWidget(new GuideSheet(*o.store, guides[0], request));
            column->addWidget(new SetupRequestCard(*o.store, request, true));
            return new Backdrop(box);
        });
    }
};

VEK_TEST(TestSettingsGallery)
#include "tst_settings_gallery.moc"
