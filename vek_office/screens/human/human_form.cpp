#include "vek_office/screens/human/human_form.h"

#include "vek_office/core/records/human_texts.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/human/human_blocks.h"
#include "vek_office/screens/human/human_files.h"
#include "vek_office/screens/human/human_page.h"
#include "vek_office/screens/human/human_parts.h"
#include "vek_office/screens/human/people_page.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/enter_key.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

// A choice chip: a pill with a label, filled with the ink colour when selected.
class HumanChip final : public QAbstractButton {
public:
    HumanChip(const QString &label, std::optional<IconData> icon = std::nullopt) : m_icon(icon)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(nunito(14, 700));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {14 + (m_icon ? 22 : 0) + metrics.horizontalAdvance(text()) + 14, 36};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(isChecked() ? Qt::NoPen : QPen(c.line, 1.5));
        painter.setBrush(isChecked() ? c.ink : c.surface);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QColor ink = isChecked() ? c.surface : c.ink;
        qreal x = 14;
        if (m_icon) {
            paintIcon(painter, *m_icon, QRectF(x, height() / 2.0 - 8, 16, 16), ink);
            x += 22;
        }
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(QRectF(x, 0, width() - x - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    std::optional<IconData> m_icon;
};

} // namespace

HumanFormSection::HumanFormSection(HumanRequestPage &page) : m_page(page)
{
    QVBoxLayout *column = humanSectionColumn(this, 8);
    m_askedLine = textLabel(QString(), nunito(15, 700), Tone::ink);
    column->addWidget(m_askedLine);

    QLineEdit *title = m_page.titleField();
    QLineEdit *due = m_page.dueField();
    QLineEdit *price = m_page.priceField();
    column->addWidget(new HumanSectionLabel(QStringLiteral("Название")));
    title->setPlaceholderText(QStringLiteral("Коротко, о чём задача"));
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    column->addWidget(new HumanSectionLabel(QStringLiteral("Что сделать")));
    column->addWidget(m_page.whatField());
    column->addWidget(new HumanSectionLabel(QStringLiteral("Что уже пробовали и где застряли"),
                                       QStringLiteral("Чтобы человек не повторял тот же путь")));
    column->addWidget(m_page.triedField());
    column->addWidget(new HumanSectionLabel(QStringLiteral("Готово, когда"),
                                       QStringLiteral("По этому списку работу проверят при сдаче")));
    column->addWidget(m_page.doneWhenField());

    column->addWidget(new HumanSectionLabel(QStringLiteral("Кому")));
    m_chips = new WrapRow;
    column->addWidget(m_chips);
    m_noPeople = textLabel(QStringLiteral("В списке пока никого: добавь исполнителя, которому доверяешь."),
                           nunito(14, 600), Tone::muted);
    column->addWidget(m_noPeople);

    auto *terms = new QHBoxLayout;
    terms->setSpacing(12);
    for (const auto &[label, field, hint] :
         {std::tuple{QStringLiteral("Срок"), due, QStringLiteral("до 3 декабря")},
          std::tuple{QStringLiteral("Сумма"), price, QStringLiteral("15 000 ₸")}}) {
        auto *half = new QVBoxLayout;
        half->setSpacing(6);
        half->addWidget(new HumanSectionLabel(label));
        field->setPlaceholderText(hint);
        half->addWidget(field);
        terms->addLayout(half, 1);
    }
    due->setObjectName(QStringLiteral("due"));
    price->setObjectName(QStringLiteral("price"));
    column->addLayout(terms);

    column->addWidget(new HumanSectionLabel(QStringLiteral("Файлы в пакет"),
                                       QStringLiteral("Ключи и настройки офиса в пакет не попадают. Чужие лица без "
                                                      "размытия убери сам.")));
    m_files = new HumanFileList;
    column->addWidget(m_files);
    auto *adding = new QHBoxLayout;
    adding->setSpacing(8);
    QLineEdit *addPath = m_page.addPathField();
    addPath->setObjectName(QStringLiteral("addPath"));
    addPath->setPlaceholderText(QStringLiteral("Ещё файл или папка: полный путь"));
    adding->addWidget(addPath, 1);
    QPushButton *add = humanButton(QStringLiteral("Добавить"), std::nullopt, ButtonKind::outlined);
    add->setObjectName(QStringLiteral("addFile"));
    adding->addWidget(add);
    m_page.holdWhileBusy(add);
    column->addLayout(adding);
    // Return in the path adds it even while an operation runs, when the button waits.
    keepReturn(addPath);
    connect(addPath, &QLineEdit::returnPressed, this, [this] { m_page.addFile(); });
    connect(add, &QPushButton::clicked, this, [this] { m_page.addFile(); });

    auto *packRow = new QHBoxLayout;
    m_pack = humanButton(QStringLiteral("Собрать пакет"), icons::parcel);
    m_pack->setObjectName(QStringLiteral("pack"));
    m_packRing = new Spinner(28, 3);
    packRow->addWidget(m_pack, 1);
    packRow->addWidget(m_packRing, 0, Qt::AlignCenter);
    column->addLayout(packRow);
    m_page.holdWhileBusy(m_pack);
    // Return in the title, the due date or the sum packs, while packing is what comes next.
    setSubmitButton(this, m_pack);
    connect(m_pack, &QPushButton::clicked, this, [this] {
        m_page.run(HumanOp::pack, Json::object(), std::nullopt, true);
    });

    m_ready = new QWidget;
    auto *ready = new QVBoxLayout(m_ready);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(8);
    m_formMessage = m_page.messageCard();
    ready->addWidget(m_formMessage);
    m_skipped = textLabel(QString(), nunito(13.5, 700), Tone::red);
    ready->addWidget(m_skipped);
    QPushButton *sent = humanButton(QStringLiteral("Я отправил"), icons::check);
    sent->setObjectName(QStringLiteral("sent"));
    ready->addWidget(sent);
    m_page.holdWhileBusy(sent);
    connect(sent, &QPushButton::clicked, this,
            [this] { m_page.run(HumanOp::sent, Json::object(), QStringLiteral("Отмечено: заявка у исполнителя")); });
    column->addWidget(m_ready);

    auto *cancelRow = new QHBoxLayout;
    cancelRow->addStretch(1);
    QPushButton *cancel = humanButton(QStringLiteral("Отменить заявку"), std::nullopt, ButtonKind::text);
    cancel->setObjectName(QStringLiteral("formCancel"));
    cancelRow->addWidget(cancel);
    m_page.holdWhileBusy(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { m_page.confirmCancel(true); });
    column->addLayout(cancelRow);
}

void HumanFormSection::refresh(const HumanRequest &request)
{
    QString asked;
    if (request.asked && request.agentId) {
        if (const Staff *caller = m_page.store().staffById(*request.agentId))
            asked = caller->name + QStringLiteral(" не справился и зовёт человека. Проверь задание и выбери, кому отдать.");
    }
    if (m_askedLine->text() != asked)
        m_askedLine->setText(asked);
    m_askedLine->setVisible(!asked.isEmpty());
    refreshPeople();
    refreshFiles();
    const bool packAgain = request.status != QLatin1String("ready") || m_page.dirty(request);
    m_pack->setVisible(packAgain && !m_page.busy());
    m_packRing->setVisible(packAgain && m_page.busy());
    m_ready->setVisible(!packAgain);
    if (!packAgain) {
        m_formMessage->set(QStringLiteral("Сообщение исполнителю · пакет: ") + QString::number(request.packedFiles.value_or(0)) +
                               QStringLiteral(" файл(ов), ") + humanSize(request.packedSize.value_or(0)),
                           request.message, request.folder.has_value());
        QStringList skipped;
        for (const QString &entry : request.skipped)
            skipped << QStringLiteral("Не вошло: ") + entry;
        const QString text = skipped.join(QLatin1Char('\n'));
        if (m_skipped->text() != text)
            m_skipped->setText(text);
        m_skipped->setVisible(!text.isEmpty());
    }
}

void HumanFormSection::refreshPeople()
{
    const QList<Person> &people = m_page.store().people;
    bool same = m_addPerson && m_chipButtons.size() == people.size();
    for (qsizetype i = 0; same && i < people.size(); ++i)
        same = m_chipButtons[i]->property("personId").toString() == people[i].id && m_chipButtons[i]->text() == people[i].name;
    if (!same) {
        m_chips->clear();
        m_chipButtons.clear();
        for (const Person &person : people) {
            auto *chip = new HumanChip(person.name);
            chip->setProperty("personId", person.id);
            const QString id = person.id;
            connect(chip, &QAbstractButton::clicked, this, [this, id] { m_page.choosePerson(id); });
            m_chips->add(chip);
            m_chipButtons.append(chip);
        }
        auto *add = new HumanChip(QStringLiteral("Добавить"), icons::personPlus);
        add->setCheckable(false);
        add->setObjectName(QStringLiteral("addPerson"));
        connect(add, &QAbstractButton::clicked, this, [this] { PeoplePage::edit(&m_page, m_page.store()); });
        m_chips->add(add);
        m_addPerson = add;
    }
    for (QAbstractButton *chip : std::as_const(m_chipButtons)) {
        const bool on = chip->property("personId").toString() == m_page.personId();
        if (chip->isChecked() != on)
            chip->setChecked(on);
    }
    m_noPeople->setVisible(people.isEmpty());
}

void HumanFormSection::refreshFiles()
{
    m_files->set(m_page.files());
}

QList<QAbstractButton *> HumanFormSection::personChips() const
{
    QList<QAbstractButton *> out = m_chipButtons;
    if (m_addPerson)
        out.append(m_addPerson);
    return out;
}

QList<QCheckBox *> HumanFormSection::fileTicks() const
{
    return m_files->ticks();
}

} // namespace vek
