#include "vek_office/screens/settings/keys_page.h"

#include "vek_office/core/engine/secret_route.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/settings_parts.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace vek {

namespace {

constexpr qint64 keysLoadMs = 12'000;
constexpr qint64 keySaveMs = 30'000;

} // namespace

KeysPage::KeysPage(VekStore &store, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("KeysPage"));
    const LoadedFrame frame = loadedFrame(this, QStringLiteral("Ключи API"),
                                          QStringLiteral("Вставь ключ один раз, и сотрудники сами будут рисовать "
                                                         "картинки, озвучивать, делать аватары и музыку. Ключ хранится "
                                                         "только на компьютере с офисом."));
    QVBoxLayout *list = frame.list;
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    list->addLayout(m_rows);
    auto *other = new BusyButton(QStringLiteral("Другой сервис"), icons::plus, ButtonKind::outlined, 50);
    other->setObjectName(QStringLiteral("other"));
    connect(other, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    list->addWidget(other);
    m_view = frame.view;
    connect(m_view, &LoadView::retry, this, [this] { load(); });
    load();
}

QCoro::Task<> KeysPage::load()
{
    QPointer<KeysPage> self(this);
    const VekApi api = m_store.api;
    try {
        const QString path = QStringLiteral("/api/keys");
        const Query query;
        const Json reply = co_await api.get(path, query, keysLoadMs);
        if (self)
            show(mapsOf(reply, "keys"));
    } catch (...) {
        // A list shown already stays; before the first answer the failure shows.
        if (self && !m_view->showsContent())
            m_view->showFailure(shownText(std::current_exception()));
    }
}

void KeysPage::show(const QList<Json> &keys)
{
    clearLayout(m_rows);
    QList<QWidget *> rows;
    for (const Json &entry : keys) {
        const bool set = trueAt(entry, "set");
        auto *ends = new QWidget;
        auto *line = new QHBoxLayout(ends);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        if (set) {
            auto *replace = new BusyButton(QStringLiteral("Заменить"), std::nullopt, ButtonKind::text);
            replace->setObjectName(QStringLiteral("replace"));
            connect(replace, &QPushButton::clicked, this, [this, entry] { edit(entry); });
            auto *drop = new IconButton(icons::trash, QStringLiteral("Убрать"), [](const VekColors &c) { return c.muted; });
            drop->setObjectName(QStringLiteral("remove"));
            connect(drop, &QAbstractButton::clicked, this, [this, entry] { remove(entry); });
            line->addWidget(replace);
            line->addWidget(drop);
        } else {
            auto *paste = new BusyButton(QStringLiteral("Вставить"));
            paste->setObjectName(QStringLiteral("insert"));
            connect(paste, &QPushButton::clicked, this, [this, entry] { edit(entry); });
            line->addWidget(paste);
        }
        auto *row = new TitledRow(icons::key, textOf(entry, "name"), QString(), [this, entry] { edit(entry); }, false, ends);
        row->setObjectName(QStringLiteral("key-") + textOf(entry, "id"));
        row->setIconTone(set ? Tone::green : Tone::muted);
        if (set)
            row->setSubtitle(QStringLiteral("Ключ вставлен · …") + textOf(entry, "tail"), Tone::green);
        else
            row->setSubtitle(textOf(entry, "note"));
        rows << row;
    }
    if (!rows.isEmpty())
        m_rows->addWidget(rowsCard(rows));
    m_view->showContent();
}

QCoro::Task<> KeysPage::edit(std::optional<Json> entry)
{
    QPointer<KeysPage> self(this);
    const bool saved = co_await KeyForm::ask(this, m_store, entry);
    if (saved && self)
        co_await load();
}

QCoro::Task<> KeysPage::remove(Json entry)
{
    QPointer<KeysPage> self(this);
    const QString name = textOf(entry, "name");
    const QString title = QStringLiteral("Убрать ключ %1?").arg(name);
    QWidget *body = AlertDialog::paragraphs(
        {QStringLiteral("Сотрудники больше не смогут пользоваться этим сервисом, пока ты не вставишь ключ снова.")});
    const QList<AlertAction> actions{{QStringLiteral("Отмена"), AlertAction::text, false},
                                     {QStringLiteral("Убрать"), AlertAction::filled, true}};
    const bool yes = co_await AlertDialog::ask(this, title, body, actions);
    if (!yes || !self)
        co_return;
    // Clearing sends no secret: it goes whichever way the office is reached.
    const VekApi api = m_store.api;
    try {
        Json body = Json::object();
        body["id"] = toStd(textOf(entry, "id"));
        body["value"] = std::string();
        co_await api.post(QStringLiteral("/api/keys"), body, 15'000);
    } catch (...) {
        if (self)
            toast(shownText(std::current_exception()));
        co_return;
    }
    if (self)
        co_await load();
}

// ---------------------------------------------------------------------------------------

KeyForm::KeyForm(VekStore &store, std::optional<Json> entry, QWidget *parent)
    : QWidget(parent), m_store(store), m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("KeyForm"));
    setMinimumWidth(300);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!m_entry) {
        m_name = formField(column, QStringLiteral("Название сервиса"), QStringLiteral("Например, Kling или Midjourney"),
                           QString(), "service");
        connect(m_name, &QLineEdit::textChanged, this, [this] { updateSave(); });
    }
    column->addSpacing(6);
    column->addWidget(textLabel(QStringLiteral("Ключ API"), 13.5, 700, Tone::muted));
    auto *keyRow = new QHBoxLayout;
    keyRow->setSpacing(4);
    m_key = new QLineEdit;
    m_key->setObjectName(QStringLiteral("key"));
    m_key->setAccessibleName(QStringLiteral("Ключ API"));
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                               Qt::ImhHiddenText);
    m_key->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_key, &QLineEdit::textChanged, this, [this] { updateSave(); });
    keyRow->addWidget(m_key, 1);
    auto *pasteButton = new IconButton(icons::copy, QStringLiteral("Вставить из буфера"),
                                       [](const VekColors &c) { return c.ink; });
    pasteButton->setObjectName(QStringLiteral("paste"));
    connect(pasteButton, &QAbstractButton::clicked, this, [this] { paste(); });
    keyRow->addWidget(pasteButton);
    column->addLayout(keyRow);
    const QString url = m_entry ? textOf(*m_entry, "url") : QString();
    if (!url.isEmpty()) {
        auto *where = new QLabel;
        where->setObjectName(QStringLiteral("where"));
        where->setTextFormat(Qt::RichText);
        where->setFont(nunito(14, 700));
        VekTheme::follow(where, [where] {
            where->setText(QStringLiteral("<a href=\"#\" style=\"color:%1\">Где взять ключ</a>")
                               .arg(VekTheme::vek(where).accent.name()));
        });
        connect(where, &QLabel::linkActivated, this, [url] {
            if (!openAddress(url))
                toast(QStringLiteral("Эту ссылку не открыть: нужен адрес http или https"));
        });
        column->addWidget(where);
    }
    m_error = textLabel(QString(), 13.5, 700, Tone::red);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->hide();
    column->addWidget(m_error);
    if (const std::optional<QString> refusal = secretRefusal(m_store.api)) {
        m_error->setText(*refusal);
        m_error->show();
    }
    (m_name ? m_name : m_key)->setFocus();
}

QString KeyForm::error() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

QCoro::Task<bool> KeyForm::ask(QWidget *context, VekStore &store, std::optional<Json> entry)
{
    const QString title = entry ? QStringLiteral("Ключ ") + textOf(*entry, "name") : QStringLiteral("Другой сервис");
    auto *form = new KeyForm(store, entry);
    AlertDialog *dialog = AlertDialog::open(
        context, title, form,
        {{QStringLiteral("Отмена"), AlertAction::text, false}, {QStringLiteral("Сохранить"), AlertAction::filled, true}});
    form->m_cancel = dialog->button(QStringLiteral("Отмена"));
    form->m_save = dialog->button(QStringLiteral("Сохранить"));
    // "Сохранить" saves first; the dialog closes only when the engine took the key.
    QObject::disconnect(form->m_save, &QPushButton::clicked, dialog, nullptr);
    QObject::connect(form->m_save, &QPushButton::clicked, form, [form] { form->save(); });
    form->m_ring = new Spinner(16, 2, QColor(0x1D, 0x1B, 0x18), form->m_save);
    form->m_ring->hide();
    form->updateSave();
    const QVariant value = co_await dialog->result();
    co_return value.typeId() == QMetaType::Bool && value.toBool();
}

void KeyForm::paste()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    if (text.trimmed().isEmpty())
        return;
    m_key->setText(text.trimmed());
    // The key now lives in the field; the clipboard forgets it unless it changed meanwhile.
    if (clipboard->text() == text)
        clipboard->clear();
}

void KeyForm::updateSave()
{
    if (!m_save)
        return;
    const bool blank = m_key->text().trimmed().isEmpty() || (m_name && m_name->text().trimmed().isEmpty());
    m_save->setEnabled(!m_busy && !blank && !secretRefusal(m_store.api));
}

void KeyForm::setBusy(bool busy)
{
    m_busy = busy;
    if (m_cancel)
        m_cancel->setEnabled(!busy);
    if (m_save) {
        m_save->setText(busy ? QString() : QStringLiteral("Сохранить"));
        m_ring->move((m_save->width() - m_ring->width()) / 2, (m_save->height() - m_ring->height()) / 2);
        m_ring->setVisible(busy);
    }
    updateSave();
}

QCoro::Task<> KeyForm::save()
{
    const QString value = m_key->text().trimmed();
    if (m_busy || value.isEmpty() || (m_name && m_name->text().trimmed().isEmpty()))
        co_return;
    // The way to the office may have changed since the dialog opened.
    if (const std::optional<QString> refusal = secretRefusal(m_store.api)) {
        m_error->setText(*refusal);
        m_error->show();
        updateSave();
        co_return;
    }
    QPointer<KeyForm> self(this);
    setBusy(true);
    m_error->hide();
    Json body = Json::object();
    if (m_entry)
        body["id"] = toStd(textOf(*m_entry, "id"));
    else
        body["name"] = toStd(m_name->text().trimmed());
    body["value"] = toStd(value);
    const VekApi api = m_store.api;
    std::optional<QString> failure;
    try {
        co_await api.post(QStringLiteral("/api/keys"), body, keySaveMs);
    } catch (...) {
        failure = shownText(std::current_exception());
    }
    body = Json(); // the key leaves memory as soon as it is sent
    if (!self)
        co_return;
    if (!failure) {
        finishLayerOf(this, true);
        co_return;
    }
    setBusy(false);
    failure->replace(value, QStringLiteral("•••")); // an engine's complaint never repeats the key
    m_error->setText(*failure);
    m_error->show();
}

} // namespace vek
