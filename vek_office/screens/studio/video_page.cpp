#include "vek_office/screens/studio/video_page.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/times.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/human/open_human.h"
#include "vek_office/screens/media/markup_page.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/studio/open_studio.h"
#include "vek_office/screens/studio/player_surface.h"
#include "vek_office/screens/studio/room_media.h"
#include "vek_office/screens/studio/studio_parts.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/platform/media_player.h"
#include "vek_office/widgets/platform/photo_library.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vek {

namespace {

const QString failedDefault = QStringLiteral("Не получилось открыть ролик");

QLabel *whiteText(const QString &text, int size, int weight = 600)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(nunito(size, weight));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------

VideoPage::VideoPage(VekStore &store, VideoItem item, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_item(std::move(item))
{
    setObjectName(QStringLiteral("VideoPage"));
    fillWithPageColour(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addLayout(buildBar());
    column->addWidget(buildMedia(), 1);
    auto *panel = new QWidget;
    buildPanel(panel);
    column->addWidget(panel);

    m_building = m_item.building;
    if (!m_item.isVideo()) {
        m_slides->shown(0);
    } else if (m_store.viaRelay() && !m_building) {
        openLite();
    } else if (m_building) {
        m_reload = new Repeater(15'000, [this] { checkBuilt(); }, this);
        m_reload->start();
    } else {
        openDirect();
    }
    rebuild();
}

VideoPage::~VideoPage()
{
    m_closed = true;
    releasePlayer();
}

QHBoxLayout *VideoPage::buildBar()
{
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 12, 6);
    QPushButton *back = barButton(icons::arrowLeft, QStringLiteral("Назад"), QStringLiteral("back"));
    connect(back, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    backOnKey(this, back);
    bar->addWidget(back);
    m_title = new QLabel;
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(nunito(17, 800));
    m_title->setMinimumWidth(40);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_title, 1);
    m_save = barButton(icons::download, saveTooltip(), QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, [this] { download(); });
    bar->addWidget(m_save);
    m_saveSpin = new Spinner(20);
    m_saveSpin->hide();
    bar->addWidget(m_saveSpin);
    return bar;
}

QWidget *VideoPage::buildMedia()
{
    m_stack = new QStackedWidget;
    m_stack->setAutoFillBackground(true);
    m_stack->setStyleSheet(QStringLiteral("QStackedWidget { background: black; }"));
    m_stack->setMinimumHeight(220);
    // building
    auto *building = new QWidget;
    auto *buildingBox = new QVBoxLayout(building);
    buildingBox->addStretch(1);
    buildingBox->addWidget(new Spinner(32, 3, Qt::white), 0, Qt::AlignHCenter);
    buildingBox->addWidget(whiteText(QStringLiteral("Ролик ещё собирается"), 16, 800));
    buildingBox->addWidget(
        whiteText(QStringLiteral("Файл пишется прямо сейчас. Откроется сам, как только сборка закончится."), 13));
    buildingBox->addStretch(1);
    m_stack->addWidget(building);
    // preparing
    auto *preparing = new QWidget;
    auto *preparingBox = new QVBoxLayout(preparing);
    preparingBox->addStretch(1);
    m_ring = new Spinner(44, 3, Qt::white);
    preparingBox->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_statusLabel = whiteText(QString(), 14, 700);
    preparingBox->addWidget(m_statusLabel);
    preparingBox->addWidget(whiteText(relayNote(), 12));
    preparingBox->addStretch(1);
    m_stack->addWidget(preparing);
    // failed
    auto *failed = new QWidget;
    auto *failedBox = new QVBoxLayout(failed);
    failedBox->addStretch(1);
    m_errorLabel = whiteText(QString(), 14, 700);
    failedBox->addWidget(m_errorLabel);
    m_retry = new QPushButton(QStringLiteral("Попробовать ещё раз"));
    m_retry->setObjectName(QStringLiteral("retry"));
    m_retry->setStyleSheet(QStringLiteral("QPushButton { color: white; border: 1px solid white; border-radius: 10px; "
                                          "padding: 8px 16px; background: transparent; }"));
    connect(m_retry, &QPushButton::clicked, this, &VideoPage::retry);
    failedBox->addWidget(m_retry, 0, Qt::AlignHCenter);
    failedBox->addStretch(1);
    m_stack->addWidget(failed);
    // playing
    m_screen = new RoomScreen(this);
    m_stack->addWidget(m_screen);
    // loading
    auto *loading = new QWidget;
    auto *loadingBox = new QVBoxLayout(loading);
    loadingBox->addWidget(new Spinner(32, 3, Qt::white), 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    // slides
    m_slides = new RoomSlides(this, m_store, m_item.files());
    m_stack->addWidget(m_slides);
    return m_stack;
}

QString VideoPage::relayNote()
{
    return QStringLiteral("Телефон не рядом с компьютером, поэтому ролик идёт через интернет в лёгком качестве.");
}

bool VideoPage::shown() const
{
    if (m_closed)
        return false;
    // In a page stack the room stays while it is on the stack, also under a page it opened.
    if (const auto *stack = qobject_cast<const QStackedWidget *>(parentWidget()))
        return stack->indexOf(const_cast<VideoPage *>(this)) >= 0;
    return !isHidden();
}

void VideoPage::buildPanel(QWidget *panel)
{
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(16, 10, 16, 12);
    box->setSpacing(8);

    auto *infoRow = new QHBoxLayout;
    m_info = new QLabel;
    m_info->setTextFormat(Qt::PlainText);
    m_info->setFont(nunito(12, 600));
    m_info->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    infoRow->addWidget(m_info, 1);
    m_chip = new QLabel;
    m_chip->setFont(nunito(11, 800));
    infoRow->addWidget(m_chip);
    box->addLayout(infoRow);

    auto *noteRow = new QHBoxLayout;
    m_note = new VoiceTextField(QStringLiteral("Пожелание или что поправить"), 1, 3);
    m_note->onListen = [this] {
        if (m_player)
            m_player->pause();
    };
    noteRow->addWidget(m_note, 1);
    // The camera, or a ring while a frame is taken.
    m_grab = new BusyButton(QString(), icons::videoCamera, ButtonKind::outlined, 52, BusyButton::Busy::icon);
    m_grab->setObjectName(QStringLiteral("grab"));
    m_grab->setFixedWidth(52);
    m_grab->setToolTip(QStringLiteral("Кадр: обвести, что поправить"));
    m_grab->setAccessibleName(m_grab->toolTip());
    connect(m_grab, &QPushButton::clicked, this, [this] { grab(); });
    noteRow->addWidget(m_grab, 0, Qt::AlignTop);
    box->addLayout(noteRow);

    m_frameRow = new QWidget;
    m_frameRow->setFixedHeight(84);
    m_frameBox = new QHBoxLayout(m_frameRow);
    m_frameBox->setContentsMargins(0, 0, 0, 0);
    m_frameBox->setSpacing(8);
    auto *frameScroll = new QScrollArea;
    frameScroll->setFrameShape(QFrame::NoFrame);
    frameScroll->setWidgetResizable(true);
    frameScroll->setFixedHeight(84);
    frameScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frameScroll->setWidget(m_frameRow);
    frameScroll->viewport()->setAutoFillBackground(false);
    m_frameRow->setAutoFillBackground(false);
    box->addWidget(frameScroll);
    connect(this, &VideoPage::changed, frameScroll, [this, frameScroll] { frameScroll->setVisible(!m_frames.isEmpty()); });
    frameScroll->hide();

    auto *actions = new QHBoxLayout;
    m_approve = new QPushButton(QStringLiteral("В публикацию"));
    m_approve->setObjectName(QStringLiteral("approve"));
    m_rework = new QPushButton(QStringLiteral("Доработать"));
    m_rework->setObjectName(QStringLiteral("rework"));
    setButtonKind(m_rework, ButtonKind::outlined);
    connect(m_approve, &QPushButton::clicked, this, [this] { set(QStringLiteral("approved")); });
    connect(m_rework, &QPushButton::clicked, this, [this] { set(QStringLiteral("rework")); });
    actions->addWidget(m_approve, 1);
    actions->addWidget(m_rework, 1);
    box->addLayout(actions);

    auto *bottom = new QHBoxLayout;
    m_human = new QPushButton;
    m_human->setObjectName(QStringLiteral("human"));
    setButtonKind(m_human, ButtonKind::text);
    connect(m_human, &QPushButton::clicked, this, [this] {
        if (m_item.humanId)
            openHuman(this, m_store, *m_item.humanId);
        else
            toHuman();
    });
    bottom->addWidget(m_human);
    bottom->addStretch(1);
    m_unmark = new QPushButton(QStringLiteral("Снять отметку"));
    m_unmark->setObjectName(QStringLiteral("unmark"));
    setButtonKind(m_unmark, ButtonKind::text);
    connect(m_unmark, &QPushButton::clicked, this, [this] { set(QStringLiteral("new")); });
    bottom->addWidget(m_unmark);
    box->addLayout(bottom);

    VekTheme::follow(panel, [this] {
        const VekColors &c = VekTheme::vek(this);
        VekTheme::setTextColor(m_info, c.muted);
        m_approve->setIcon(QIcon(AppIcon::pixmap(icons::check, 18, c.surface)));
        m_rework->setIcon(QIcon(AppIcon::pixmap(icons::palette, 18, c.ink)));
        m_human->setIcon(QIcon(AppIcon::pixmap(icons::people, 18, c.ink)));
        rebuild();
    });
}

// ---------------------------------------------------------------------------------------
// What shows

VideoPage::Media VideoPage::media() const
{
    if (!m_item.isVideo())
        return Media::slides;
    if (m_building)
        return Media::building;
    if (m_status)
        return Media::preparing;
    if (m_failed)
        return Media::failed;
    if (m_player && m_ready)
        return Media::playing;
    return Media::loading;
}

QString VideoPage::statusLine() const
{
    if (!m_status)
        return {};
    return m_progress ? QStringLiteral("%1 · %2%").arg(*m_status).arg(std::lround(*m_progress * 100)) : *m_status;
}

QString VideoPage::failureText() const
{
    return m_error.value_or(failedDefault);
}

bool VideoPage::retryShown() const
{
    return m_failed && m_store.viaRelay();
}

QString VideoPage::counter() const
{
    const qsizetype n = m_item.files().size();
    return !m_item.isVideo() && n >= 2 ? QStringLiteral("%1 / %2").arg(m_slide + 1).arg(n) : QString();
}

double VideoPage::zoom() const
{
    return m_slides->zoom();
}

void VideoPage::showSlide(int index)
{
    const int last = int(m_item.files().size()) - 1;
    m_slide = std::clamp(index, 0, std::max(0, last));
    m_slides->shown(m_slide);
    rebuild();
}

QString VideoPage::saveTooltip() const
{
    return m_item.type == QLatin1String("carousel")
        ? QStringLiteral("Скачать все %1 в Фото").arg(slidesCount(m_item.files().size()))
        : QStringLiteral("Скачать в Фото");
}

QString VideoPage::infoLine() const
{
    QString line = withAgo(m_item.project, m_item.at);
    if (m_item.person)
        line += QStringLiteral(" · от человека: ") + *m_item.person;
    return line;
}

QString VideoPage::keyChip() const
{
    return reviewLabel(m_item.key(Clock::get()->nowMs()));
}

QPushButton *VideoPage::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void VideoPage::rebuild()
{
    const VekColors &c = VekTheme::vek(this);
    m_title->setText(QFontMetrics(m_title->font()).elidedText(m_item.name, Qt::ElideRight, std::max(40, m_title->width())));
    m_save->setToolTip(saveTooltip());
    m_save->setVisible(!m_saving);
    m_saveSpin->setVisible(m_saving);

    const Media shownMedia = media();
    m_stack->setCurrentIndex(int(shownMedia));
    m_statusLabel->setText(statusLine());
    m_errorLabel->setText(failureText());
    m_retry->setVisible(retryShown());

    m_info->setText(QFontMetrics(m_info->font()).elidedText(infoLine(), Qt::ElideRight, std::max(60, m_info->width())));
    const QString key = m_item.key(Clock::get()->nowMs());
    const QColor tint = withAlpha(reviewColor(c, key), 0.2);
    m_chip->setText(keyChip());
    m_chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 3px 8px; }")
                              .arg(tint.name(QColor::HexArgb), c.ink.name()));
    const bool playerReady = !m_item.isVideo() || (m_player && m_ready);
    m_grab->setBusy(m_grabbing);
    m_grab->setAllowed(!m_busy && playerReady);
    m_approve->setEnabled(!m_busy);
    m_rework->setEnabled(!m_busy);
    m_human->setText(m_item.humanId ? QStringLiteral("Заявка исполнителю") : QStringLiteral("Отдать человеку"));
    m_human->setEnabled(m_item.humanId || !m_busy);
    m_unmark->setVisible(m_item.status.has_value());
    m_unmark->setEnabled(!m_busy);
    Q_EMIT changed();
}

void VideoPage::rebuildFrames()
{
    while (QLayoutItem *item = m_frameBox->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_frames.size(); ++i) {
        auto *frame = new QLabel;
        QPixmap picture;
        picture.loadFromData(m_frames[i]);
        frame->setPixmap(picture.scaledToHeight(74, Qt::SmoothTransformation));
        frame->setFixedHeight(74);
        auto *remove = roomButton(icons::close, QStringLiteral("Убрать кадр"), QStringLiteral("frame-remove"));
        remove->setParent(frame);
        remove->setFixedSize(24, 24);
        remove->setIconSize(QSize(14, 14));
        remove->move(std::max(0, frame->pixmap().width() - 26), 2);
        connect(remove, &QPushButton::clicked, this, [this, i] { removeFrame(i); });
        m_frameBox->addWidget(frame);
    }
    m_frameBox->addStretch(1);
    rebuild();
}

void VideoPage::addFrame(QByteArray png)
{
    m_frames.append(std::move(png));
    rebuildFrames();
}

void VideoPage::removeFrame(int index)
{
    if (index >= 0 && index < m_frames.size())
        m_frames.removeAt(index);
    rebuildFrames();
}

// ---------------------------------------------------------------------------------------
// Review, hand-off, frames and saving

QCoro::Task<> VideoPage::set(QString status)
{
    if (m_busy)
        co_return;
    const bool rework = status == QLatin1String("rework");
    const QString note = m_note->text().trimmed();
    if (rework && note.isEmpty() && m_frames.isEmpty()) {
        toast(QStringLiteral("Напиши, что поправить, или сделай кадр и обведи место — монтажёр это получит"));
        co_return;
    }
    QPointer<VideoPage> self(this);
    const auto alive = [self] { return self && self->shown(); };
    m_busy = true;
    rebuild();
    VekStore &store = m_store;
    const VekApi api = store.api;
    VideoItem item = m_item;
    QString text = note;
    if (rework && !m_frames.isEmpty()) {
        const QList<QByteArray> frames = m_frames;
        const QString png = QStringLiteral("image/png");
        for (const QByteArray &frame : frames) {
            try {
                const Json reply = co_await api.upload(frame, png);
                const Json *path = member(reply, "path");
                text += QStringLiteral("\n[Картинка: %1]").arg(path ? textFormOf(*path) : QString());
            } catch (...) {
                const QString error = VekStore::errorText(std::current_exception());
                if (alive()) {
                    m_busy = false;
                    rebuild();
                    toast(QStringLiteral("Кадры не загрузились: ") + error);
                }
                co_return;
            }
        }
        if (note.isEmpty())
            text = QStringLiteral("Смотри кадры, я обвёл, что не так.") + text;
    }

    if (item.humanId && rework) {
        // The contractor reworks it, not the studio.
        const Json body{{"id", toStd(*item.humanId)}, {"note", toStd(text.trimmed())}};
        const CommandResult<HumanRequest> result = co_await store.humanDo(HumanOp::rework, body);
        // The contractor has it: the grid and the tab count stop showing it as waiting.
        if (result.value)
            store.markVideo(item.file, QStringLiteral("rework"));
        if (!alive())
            co_return;
        m_busy = false;
        if (!result.value) {
            rebuild();
            toast(result.error.value_or(QStringLiteral("Не получилось вернуть на доработку")));
            co_return;
        }
        m_item.status = QStringLiteral("rework");
        rebuild();
        replaceWithHuman(this, store, *item.humanId);
        co_return;
    }

    const QString trimmed = text.trimmed();
    const std::optional<QString> error = co_await store.reviewVideo(item, status, trimmed);
    if (error) {
        // Refused: the mark went back, nobody was asked; the room stays.
        if (alive()) {
            m_busy = false;
            rebuild();
            toast(*error);
        }
        co_return;
    }
    std::optional<QString> acceptError;
    const bool approved = status == QLatin1String("approved");
    if (item.humanId && approved) {
        const Json body{{"id", toStd(*item.humanId)}};
        const CommandResult<HumanRequest> accepted = co_await store.humanDo(HumanOp::accept, body);
        acceptError = accepted.error;
    }
    if (!alive())
        co_return;
    m_busy = false;
    m_item.status = status == QLatin1String("new") ? std::nullopt : std::optional(status);
    rebuild();
    if (approved) {
        QString done = QStringLiteral("Утверждён — задача ушла на публикацию");
        if (item.humanId)
            done += acceptError ? QStringLiteral("; принять работу исполнителя не получилось: ") + *acceptError
                                : QStringLiteral(", работа исполнителя принята");
        toast(done);
    } else {
        toast(rework ? QStringLiteral("Отправлен монтажёру на доработку") : QStringLiteral("Отметка снята"));
    }
    if (status != QLatin1String("new"))
        if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
            nav->pop();
}

QCoro::Task<> VideoPage::toHuman()
{
    if (m_busy)
        co_return;
    QPointer<VideoPage> self(this);
    m_busy = true;
    if (m_player)
        m_player->pause();
    rebuild();
    VekStore &store = m_store;
    const Json body{{"video", toStd(m_item.file)}, {"agentId", "editor"}, {"note", toStd(m_note->text().trimmed())}};
    const CommandResult<HumanRequest> result = co_await store.humanDo(HumanOp::draft, body);
    if (!self || !self->shown())
        co_return;
    m_busy = false;
    rebuild();
    if (!result.value)
        toast(result.error.value_or(QStringLiteral("Не получилось создать заявку")));
    else
        openHuman(this, store, result.value->id);
}

QCoro::Task<> VideoPage::grab()
{
    if (m_busy || m_grabbing)
        co_return;
    QPointer<VideoPage> self(this);
    m_grabbing = true;
    rebuild();
    const VekApi api = m_store.api;
    QString url;
    if (!m_item.isVideo()) {
        const QStringList files = m_item.files();
        url = api.mediaUrl(files[std::clamp(m_slide, 0, int(files.size()) - 1)]);
    } else {
        const qint64 at = m_player && m_ready ? m_player->position() : 0;
        if (m_player && m_player->state() == MediaPlayer::State::playing)
            m_player->pause();
        url = api.uri(QStringLiteral("/api/frame"), {{QStringLiteral("f"), m_item.file}, {QStringLiteral("t"), QString::number(at)}})
                  .toString(QUrl::FullyEncoded);
    }
    const std::optional<QByteArray> bytes = co_await api.bytes(url);
    if (!self || !self->shown())
        co_return;
    m_grabbing = false;
    rebuild();
    if (!bytes) {
        toast(QStringLiteral("Не получилось взять кадр"));
        co_return;
    }
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    const QByteArray copy = *bytes;
    const std::optional<QByteArray> marked = co_await pushForResult(*nav, new MarkupPage(copy));
    if (marked && self && self->shown())
        self->addFrame(*marked);
}

QCoro::Task<> VideoPage::download()
{
    if (m_saving)
        co_return;
    QPointer<VideoPage> self(this);
    m_saving = true;
    rebuild();
    PhotoLibrary &library = PhotoLibrary::get();
    if (library.access() != PhotoAccess::full && library.access() != PhotoAccess::limited)
        co_await library.requestAccess();
    const VekApi api = m_store.api;
    const QString album = m_store.shortName;
    const VideoItem item = m_item;
    int saved = 0;
    std::optional<QString> failure;
    for (const QString &file : item.files()) {
        const QString url = api.uri(QStringLiteral("/media"), {{QStringLiteral("f"), file}}).toString(QUrl::FullyEncoded);
        const std::optional<QByteArray> bytes = co_await api.bytes(url);
        if (!self)
            co_return;
        if (!bytes) {
            failure = QStringLiteral("файл не скачался");
            break;
        }
        const QString name = safeFileName(file.section(u'/', -1), QStringLiteral("file"));
        std::optional<QString> refused;
        if (item.isVideo()) {
            // A private folder of our own for the copy the library takes; it goes at once.
            QTemporaryDir folder(VekApi::privateTempDir() + QStringLiteral("/vekvid-XXXXXX"));
            QFile out(folder.path() + QLatin1Char('/') + name);
            if (!folder.isValid() || !out.open(QIODevice::NewOnly) || out.write(*bytes) != bytes->size()) {
                failure = QStringLiteral("не удалось записать файл");
                break;
            }
            out.close();
            const QString path = out.fileName();
            refused = co_await library.addVideo(path, album);
        } else {
            const QString picture = name.section(u'.', 0, 0);
            const QByteArray data = *bytes;
            refused = co_await library.addPicture(data, picture, album);
        }
        if (!self)
            co_return;
        if (refused) {
            failure = refused;
            break;
        }
        ++saved;
    }
    if (!self->shown())
        co_return;
    m_saving = false;
    rebuild();
    if (failure)
        toast(QStringLiteral("Не получилось сохранить") + (saved > 0 ? QStringLiteral(" (сохранено %1)").arg(saved) : QString())
              + QStringLiteral(": ") + *failure);
    else if (item.isVideo())
        toast(QStringLiteral("Ролик сохранён в Фото, альбом «%1»").arg(album));
    else
        toast(QStringLiteral("Сохранено в Фото: %1 %2, альбом «%3»")
                  .arg(saved)
                  .arg(saved == 1 ? QStringLiteral("картинка") : QStringLiteral("шт."), album));
}

void openVideo(QWidget *context, VekStore &store, const VideoItem &item)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new VideoPage(store, item));
}

} // namespace vek
