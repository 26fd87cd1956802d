#include "vek_office/screens/human/human_review.h"

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/records/human_texts.h"
#include "vek_office/core/records/video_item.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/human/human_blocks.h"
#include "vek_office/screens/human/human_page.h"
#include "vek_office/screens/human/human_parts.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/studio/open_studio.h"
#include "vek_office/widgets/md.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

// A value of a delivered file's facts as it came ("1920", "29.97").
QString factText(const Json &facts, const char *key)
{
    const Json *value = member(facts, key);
    return value ? textFormOf(*value) : QString();
}

double factNumber(const Json &facts, const char *key)
{
    const Json *value = member(facts, key);
    return value && value->is_number() ? value->get<double>() : 0.0;
}

// One line of a delivered file: name, size and, when the engine measured it, the picture
// size, frame rate, length and whether it has sound.
QString resultLine(const Json &entry)
{
    const Json *name = member(entry, "name");
    const Json *size = member(entry, "size");
    QString line = (name ? textFormOf(*name) : QString()) + QStringLiteral(" · ") +
                   humanSize(size && size->is_number() ? size->get<qint64>() : 0);
    const Json *facts = member(entry, "facts");
    if (facts && facts->is_object()) {
        line += QStringLiteral(" · ") + factText(*facts, "w") + QStringLiteral("×") + factText(*facts, "h") +
                QStringLiteral(", ") + factText(*facts, "fps") + QStringLiteral(" к/с, ") + humanLen(factNumber(*facts, "sec"));
        const Json *audio = member(*facts, "audio");
        if (!audio || audio->is_null())
            line += QStringLiteral(", без звука");
    }
    return line;
}

QCoro::Task<> reworkFlow(QPointer<HumanRequestPage> page, VoiceTextField *note, QString builtFor)
{
    Json body{{"note", toStd(note->text())}};
    co_await page->run(HumanOp::rework, std::move(body));
    if (!page)
        co_return;
    const std::optional<HumanRequest> now = page->r();
    // A return that did not go through keeps the note.
    if (!now || now->status != builtFor)
        note->setText(QString());
}

} // namespace

HumanReviewSection::HumanReviewSection(HumanRequestPage &page) : m_page(page)
{
    QVBoxLayout *column = humanSectionColumn(this, 10);
    m_askedWhat = new HumanReadBlock(QStringLiteral("Что просили"));
    m_askedDone = new HumanReadBlock(QStringLiteral("Готово, когда"));
    column->addWidget(m_askedWhat);
    column->addWidget(m_askedDone);
    m_deliveredLabel = new HumanSectionLabel(QStringLiteral("Сдано"));
    column->addWidget(m_deliveredLabel);
    m_results = textLabel(QString(), nunito(15, 800), Tone::ink, true);
    m_results->setObjectName(QStringLiteral("results"));
    column->addWidget(m_results);
    m_watch = humanButton(QStringLiteral("Смотреть в кинозале"), icons::play, ButtonKind::outlined);
    connect(m_watch, &QPushButton::clicked, this, [this] {
        const std::optional<HumanRequest> request = m_page.r();
        if (!request || !request->video)
            return;
        for (const VideoItem &item : m_page.store().videos) {
            if (item.file == *request->video) {
                openVideo(&m_page, m_page.store(), item);
                return;
            }
        }
    });
    column->addWidget(m_watch, 0, Qt::AlignLeft);
    m_checkLabel = new HumanSectionLabel(QStringLiteral("Проверка"));
    column->addWidget(m_checkLabel);
    m_checkCard = new TintCard([](const VekColors &c) { return c.status(u"done"); }, 0.10);
    m_check = new Md(QString());
    m_checkCard->column()->addWidget(m_check);
    column->addWidget(m_checkCard);
    m_checking = textLabel(QString(), nunito(14, 600), Tone::muted);
    column->addWidget(m_checking);
    column->addWidget(new HumanSectionLabel(QStringLiteral("Если вернуть: что поправить")));
    column->addWidget(m_page.reworkField());
    m_takeNotes = humanButton(QStringLiteral("Взять замечания из проверки"), std::nullopt, ButtonKind::text);
    connect(m_takeNotes, &QPushButton::clicked, this, [this] {
        if (const std::optional<HumanRequest> request = m_page.r(); request && request->checkText)
            m_page.reworkField()->setText(*request->checkText);
    });
    column->addWidget(m_takeNotes, 0, Qt::AlignLeft);
    auto *decide = new QHBoxLayout;
    decide->setSpacing(10);
    QPushButton *accept = humanButton(QStringLiteral("Принять"), icons::check);
    QPushButton *back = humanButton(QStringLiteral("Вернуть"), icons::edit, ButtonKind::outlined);
    accept->setObjectName(QStringLiteral("accept"));
    back->setObjectName(QStringLiteral("rework"));
    decide->addWidget(accept, 1);
    decide->addWidget(back, 1);
    column->addLayout(decide);
    m_page.holdWhileBusy(accept);
    m_page.holdWhileBusy(back);
    connect(accept, &QPushButton::clicked, this,
            [this] { m_page.run(HumanOp::accept, Json::object(), QStringLiteral("Принято. Заявка ждёт оплаты")); });
    connect(back, &QPushButton::clicked, this,
            [this] { reworkFlow(QPointer<HumanRequestPage>(&m_page), m_page.reworkField(), QStringLiteral("delivered")); });
    m_videoNote = textLabel(QStringLiteral("«Принять» закрывает работу исполнителя. В публикацию ролик уходит из "
                                           "кинозала, как обычно."),
                            nunito(13.5, 600), Tone::muted);
    column->addWidget(m_videoNote);
}

void HumanReviewSection::refresh(const HumanRequest &request)
{
    std::optional<VideoItem> video;
    if (request.video) {
        for (const VideoItem &item : m_page.store().videos) {
            if (item.file == *request.video) {
                video = item;
                break;
            }
        }
    }
    const Staff *checker = request.agentId ? m_page.store().staffById(*request.agentId) : nullptr;
    m_askedWhat->set(request.what);
    m_askedDone->set(request.doneWhen);
    m_deliveredLabel->set(QStringLiteral("Сдано") +
                          (request.round >= 2 ? QStringLiteral(" · круг ") + QString::number(request.round) : QString()));
    QStringList lines;
    for (const Json &entry : request.result)
        lines << resultLine(entry);
    const QString results = lines.join(QLatin1Char('\n'));
    if (m_results->text() != results)
        m_results->setText(results);
    m_results->setVisible(!results.isEmpty());
    m_watch->setVisible(video.has_value());
    m_videoNote->setVisible(video.has_value());
    const bool checked = request.checkText.has_value();
    m_checkLabel->setVisible(checked);
    m_checkCard->setVisible(checked);
    if (checked) {
        m_checkLabel->set(QStringLiteral("Проверка") + (checker ? QStringLiteral(" · ") + checker->name : QString()));
        const bool ok = request.checkOk.value_or(false);
        m_checkCard->setColor(ok ? TintCard::Pick([](const VekColors &c) { return c.status(u"done"); })
                                 : TintCard::Pick([](const VekColors &c) { return c.status(u"needs"); }),
                              0.10);
        if (m_check->markdown() != *request.checkText)
            m_check->setMarkdown(*request.checkText);
    }
    const QString checking = !checked && checker ? checker->name + QStringLiteral(" проверяет работу по списку «Готово, "
                                                                                  "когда». Решить можно и не дожидаясь.")
                                                 : QString();
    if (m_checking->text() != checking)
        m_checking->setText(checking);
    m_checking->setVisible(!checking.isEmpty());
    m_takeNotes->setVisible(checked && !request.checkOk.value_or(false));
}

} // namespace vek
