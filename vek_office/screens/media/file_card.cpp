#include "vek_office/screens/media/file_card.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/api_image.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/media/chat_audio.h"
#include "vek_office/screens/media/chat_video_page.h"
#include "vek_office/screens/media/image_zoom_page.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/platform/save_picker.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStandardPaths>
#include <QTextLayout>
#include <QToolButton>

#include <cmath>

namespace vek {

namespace {

// Half away from zero, with `decimals` digits after a point.
QString rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double r = std::round(value * scale) / scale;
    return QString::number(r, 'f', decimals);
}

FileCard::ProgramCheck &programCheck()
{
    static FileCard::ProgramCheck check;
    return check;
}

bool askBeforeProgram(QWidget *parent, const QString &path)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Открыть программу?"));
    box.setText(QStringLiteral("Этот файл — программа. Она запустится на компьютере офиса:"));
    box.setInformativeText(path);
    QPushButton *go = box.addButton(QStringLiteral("Открыть"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == go;
}

} // namespace

// Text of up to two lines, the second cut with an ellipsis; file names break anywhere.
class FileCard::NameText final : public QWidget {
public:
    explicit NameText(QWidget *parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    void setText(const QString &text)
    {
        m_text = text;
        updateGeometry();
        update();
    }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(lines(width).second)); }
    QSize sizeHint() const override { return QSize(160, heightForWidth(160)); }
    QSize minimumSizeHint() const override { return QSize(40, QFontMetrics(font()).height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_color);
        painter.setFont(font());
        const QStringList shown = lines(width()).first;
        const QFontMetricsF fm(font());
        qreal y = fm.ascent();
        for (const QString &line : shown) {
            painter.drawText(QPointF(0, y), line);
            y += fm.lineSpacing();
        }
    }

private:
    std::pair<QStringList, qreal> lines(int width) const
    {
        QTextLayout layout(m_text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList out;
        const QFontMetricsF fm(font());
        for (int n = 0; n < 2; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(1, width));
            QString text = m_text.mid(line.textStart(), line.textLength());
            if (n == 1 && line.textStart() + line.textLength() < m_text.size())
                text = fm.elidedText(m_text.mid(line.textStart()), Qt::ElideRight, std::max(1, width));
            out << text.trimmed();
        }
        layout.endLayout();
        return {out, std::max<qreal>(1, out.size()) * fm.lineSpacing()};
    }

    QString m_text;
    QColor m_color;
};

// ---------------------------------------------------------------------------------------

std::pair<QStringList, QString> splitFiles(const QString &text)
{
    // A path of one or more characters other than "]" and a line break, not all blank.
    static const QRegularExpression marker(QStringLiteral("\\n*\\[Файл: ([^\\]\\n]*[^\\]\\s][^\\]\\n]*)\\]"));
    QStringList paths;
    QString rest;
    qsizetype from = 0;
    for (auto it = marker.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString path = m.captured(1).trimmed();
        paths << path;
        rest += text.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
    }
    if (paths.isEmpty())
        return {{}, text};
    rest += text.mid(from);
    return {paths, rest.trimmed()};
}

QString fileSize(qint64 n)
{
    if (n < 1024)
        return QString::number(n) + QStringLiteral(" Б");
    if (n < 1048576)
        return rounded(double(n) / 1024, 0) + QStringLiteral(" КБ");
    if (n < 1073741824)
        return rounded(double(n) / 1024 / 1024, n < 10485760 ? 1 : 0) + QStringLiteral(" МБ");
    return rounded(double(n) / 1024 / 1024 / 1024, 1) + QStringLiteral(" ГБ");
}

IconData FileCard::iconFor(const QString &name)
{
    static const QStringList pictures = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                         QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("heic"),
                                         QStringLiteral("svg")};
    static const QStringList videos = {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v")};
    static const QStringList packages = {QStringLiteral("zip"), QStringLiteral("ipa"), QStringLiteral("dmg"),
                                         QStringLiteral("app")};
    const QString ext = extensionOf(name);
    if (pictures.contains(ext))
        return icons::picture;
    if (videos.contains(ext))
        return icons::videoCamera;
    if (isChatAudio(name))
        return icons::mic;
    if (packages.contains(ext))
        return icons::parcel;
    return icons::list;
}

bool FileCard::isProgram(const QString &path)
{
    static const QStringList programs = {
        QStringLiteral("app"),     QStringLiteral("command"), QStringLiteral("tool"),    QStringLiteral("sh"),
        QStringLiteral("bash"),    QStringLiteral("zsh"),     QStringLiteral("csh"),     QStringLiteral("ksh"),
        QStringLiteral("pkg"),     QStringLiteral("mpkg"),    QStringLiteral("dmg"),     QStringLiteral("jar"),
        QStringLiteral("scpt"),    QStringLiteral("scptd"),   QStringLiteral("applescript"),
        QStringLiteral("workflow"), QStringLiteral("action"), QStringLiteral("terminal"), QStringLiteral("webloc"),
        QStringLiteral("inetloc"), QStringLiteral("fileloc"), QStringLiteral("prefpane"), QStringLiteral("kext"),
        QStringLiteral("exe"),     QStringLiteral("bat"),     QStringLiteral("cmd"),     QStringLiteral("py"),
        QStringLiteral("pl"),      QStringLiteral("rb"),
    };
    QString trimmed = path.trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QString last = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
    // A name without an extension may be a program file too.
    return !last.contains(QLatin1Char('.')) || programs.contains(extensionOf(last));
}

QHash<QString, Json> &FileCard::infoCache()
{
    static QHash<QString, Json> cache;
    return cache;
}

void FileCard::setProgramCheck(ProgramCheck check)
{
    programCheck() = std::move(check);
}

// ---------------------------------------------------------------------------------------
// The rounded box of the row; a tap on it (outside its buttons) is the card's tap.
class FileCard::Box final : public QWidget {
public:
    Box(FileCard *card)
        : QWidget(card)
        , m_card(card)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool dark = m_card->m_dark;
        painter.setPen(QPen(dark ? withAlpha(Qt::white, 0.24) : c.line, 1));
        painter.setBrush(dark ? withAlpha(Qt::white, 0.12) : c.surface2);
        painter.drawRoundedRect(r, 14, 14);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_card->tap();
    }

private:
    FileCard *m_card;
};

// The audio file's 40 px play button: a spinner while loading, pause while playing.
class FileCard::PlayButton final : public QWidget {
public:
    explicit PlayButton(FileCard *card)
        : QWidget(card)
        , m_card(card)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
    }
    enum class Look { play, pause, spinner };
    void setLook(Look look)
    {
        if (look == m_look)
            return;
        m_look = look;
        setAccessibleName(look == Look::pause ? QStringLiteral("Пауза") : QStringLiteral("Слушать"));
        setToolTip(accessibleName());
        if (look == Look::spinner && !m_spin)
            m_spin = startTimer(60);
        if (look != Look::spinner && m_spin) {
            killTimer(m_spin);
            m_spin = 0;
        }
        update();
    }
    Look look() const { return m_look; }

protected:
    void timerEvent(QTimerEvent *) override
    {
        m_angle = (m_angle + 30) % 360;
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.accent);
        painter.drawEllipse(QRectF(rect()));
        const QPointF mid = QRectF(rect()).center();
        switch (m_look) {
        case Look::spinner:
            painter.setPen(QPen(c.onAccent, 2.2, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawArc(QRectF(mid.x() - 8, mid.y() - 8, 16, 16), -m_angle * 16, 270 * 16);
            break;
        case Look::pause:
            painter.setBrush(c.onAccent);
            painter.drawRoundedRect(QRectF(mid.x() - 6, mid.y() - 7, 4, 14), 1.2, 1.2);
            painter.drawRoundedRect(QRectF(mid.x() + 2, mid.y() - 7, 4, 14), 1.2, 1.2);
            break;
        case Look::play: {
            painter.setBrush(c.onAccent);
            QPainterPath tri;
            tri.moveTo(mid.x() - 4.5, mid.y() - 7.5);
            tri.lineTo(mid.x() + 8, mid.y());
            tri.lineTo(mid.x() - 4.5, mid.y() + 7.5);
            tri.closeSubpath();
            painter.drawPath(tri);
            break;
        }
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_card->listen();
    }

private:
    FileCard *m_card;
    Look m_look = Look::play;
    int m_spin = 0;
    int m_angle = 0;
};

// The picture above the row: the engine's 1200 px copy, at most 260 high, cropped to fill
// the width, corners of 12.
class FileCard::Preview final : public QWidget {
public:
    explicit Preview(FileCard *card)
        : QWidget(card)
        , m_card(card)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        hide();
    }
    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        setFixedHeight(picture.isNull() ? 0 : 260);
        setVisible(!picture.isNull());
        update();
    }
    const QImage &picture() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (m_picture.isNull() || width() <= 0)
            return;
        // Natural height at this width, at most 260.
        const int natural = int(std::round(double(m_picture.height()) * width() / std::max(1, m_picture.width())));
        const int h = std::clamp(natural, 1, 260);
        if (h != height())
            setFixedHeight(h);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (m_picture.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        painter.setClipPath(clip);
        // Cover: scale to fill the width (and the height), centred.
        const QSizeF scaled = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.drawImage(target, m_picture);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_card->zoom();
    }

private:
    FileCard *m_card;
    QImage m_picture;
};

// ---------------------------------------------------------------------------------------

FileCard::FileCard(VekStore &store, QString path, bool dark, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_path(path.trimmed())
    , m_dark(dark)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_preview = new Preview(this);
    column->addWidget(m_preview);
    m_box = new Box(this);
    column->addWidget(m_box);

    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);

    m_kindIcon = new AppIcon(iconFor(name()), 26, std::nullopt, 1.8, m_box);
    m_play = new PlayButton(this);
    m_videoCircle = new QWidget(m_box);
    m_videoCircle->setFixedSize(36, 36);
    m_videoCircle->installEventFilter(this);
    row->addWidget(m_kindIcon, 0, Qt::AlignVCenter);
    row->addWidget(m_play, 0, Qt::AlignVCenter);
    row->addWidget(m_videoCircle, 0, Qt::AlignVCenter);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto *nameText = new NameText(m_box);
    nameText->setText(name());
    middle->addWidget(nameText);
    m_size = new ElidedLabel(m_box); // a narrow card cuts the line rather than its buttons
    middle->addWidget(m_size);

    m_timeline = new QWidget(m_box);
    auto *line = new QHBoxLayout(m_timeline);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_slider = new QSlider(Qt::Horizontal, m_timeline);
    m_slider->setObjectName(QStringLiteral("fileCardTimeline"));
    m_time = new QLabel(m_timeline);
    line->addWidget(m_slider, 1);
    line->addWidget(m_time);
    middle->addWidget(m_timeline);
    row->addLayout(middle, 1);

    m_eye = new QToolButton(m_box);
    m_eye->setToolTip(QStringLiteral("Показать в папке"));
    m_eye->setAccessibleName(m_eye->toolTip());
    m_eye->setIconSize(QSize(20, 20));
    m_save = new QToolButton(m_box);
    m_save->setIconSize(QSize(20, 20));
    m_open = new QPushButton(QStringLiteral("Открыть"), m_box);
    setButtonKind(m_open, ButtonKind::text);
    m_open->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // the name gives way, not the button
    row->addWidget(m_save, 0, Qt::AlignVCenter);
    row->addWidget(m_eye, 0, Qt::AlignVCenter);
    row->addWidget(m_open, 0, Qt::AlignVCenter);

    connect(m_eye, &QToolButton::clicked, this, [this] { reveal(false); });
    connect(m_open, &QPushButton::clicked, this, [this] { reveal(true); });
    connect(m_save, &QToolButton::clicked, this, [this] { m_downloading ? cancelDownload() : download(); });
    connect(m_slider, &QSlider::sliderMoved, this, [](int value) { ChatAudio::one().seek(value); });
    connect(&ChatAudio::one(), &ChatAudio::changed, this, &FileCard::refreshAudio);

    m_nameText = nameText;
    VekTheme::follow(this, [this] { restyle(); });

    // The sample office keeps no files: its cards ask nothing and answer every action
    // with the sample office's own refusal.
    if (const auto cached = infoCache().find(m_path); cached != infoCache().end())
        m_info = *cached;
    else if (!m_store.api.isDemo())
        loadInfo();
    refresh();
}

FileCard::~FileCard()
{
    m_cancelled = true;
}

QString FileCard::name() const
{
    return m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool FileCard::isImage() const
{
    static const QStringList kinds = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("heic")};
    return kinds.contains(extensionOf(name()));
}

bool FileCard::isVideo() const
{
    static const QStringList kinds = {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v")};
    return kinds.contains(extensionOf(name()));
}

bool FileCard::isAudio() const
{
    return isChatAudio(name());
}

bool FileCard::previewable() const
{
    return isImage() && !m_error && m_info;
}

QString FileCard::sizeText() const
{
    if (m_error)
        return QStringLiteral("файла нет на компьютере");
    if (m_downloading)
        return QStringLiteral("Скачиваю · %1%").arg(int(std::round(m_progress * 100)));
    QString size = QStringLiteral("…");
    if (m_info) {
        const auto found = m_info->find("size");
        if (found != m_info->end() && found->is_number())
            size = fileSize(found->get<qint64>());
        else
            size = QStringLiteral("…");
    }
    if (isVideo() && size != QStringLiteral("…"))
        return QStringLiteral("Нажми, чтобы посмотреть · ") + size;
    return size;
}

void FileCard::loadInfo()
{
    [](QPointer<FileCard> self, VekApi api, QString path) -> QCoro::Task<> {
        try {
            Json info = co_await api.fileInfo(path);
            FileCard::infoCache().insert(path, info);
            if (!self)
                co_return;
            self->m_info = std::move(info);
        } catch (...) {
            if (!self)
                co_return;
            self->m_error = failureText(std::current_exception());
        }
        self->refresh();
    }(this, m_store.api, m_path);
}

void FileCard::loadPreview()
{
    if (m_previewAsked || !previewable())
        return;
    m_previewAsked = true;
    [](QPointer<FileCard> self, EngineImage source) -> QCoro::Task<> {
        // No picture: the row stays as it is.
        const QImage picture = co_await source.loadOrNull();
        if (self && !picture.isNull()) {
            self->m_preview->setPicture(picture);
            Q_EMIT self->stateChanged();
        }
    }(this, image(m_store.api, m_store.api.imageUrl(m_path, 1200)));
}

void FileCard::restyle()
{
    const VekColors &c = VekTheme::vek(this);
    const QColor ink = m_dark ? c.surface : c.ink;
    const QColor sub = m_error ? c.red : m_dark ? withAlpha(c.surface, 0.7) : c.muted;
    m_nameText->setFont(nunito(14.5, 800));
    m_nameText->setColor(ink);
    m_size->setFont(nunito(12, 700));
    VekTheme::setTextColor(m_size, sub);
    m_time->setFont(nunito(12, 700));
    VekTheme::setTextColor(m_time, sub);
    m_kindIcon->setColor(ink);
    m_eye->setIcon(AppIcon::pixmap(icons::eye, 20, ink));
    m_save->setIcon(AppIcon::pixmap(m_downloading ? icons::close : icons::download, 20, ink));
    m_save->setToolTip(m_downloading ? QStringLiteral("Отменить") : QStringLiteral("Скачать"));
    m_save->setAccessibleName(m_save->toolTip());
    m_open->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name(QColor::HexArgb)));
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 3px; background: %1; border-radius: 1px; }"
        "QSlider::sub-page:horizontal { background: %2; border-radius: 1px; }"
        "QSlider::handle:horizontal { background: %2; width: 10px; height: 10px; margin: -4px 0; border-radius: 5px; }")
                                .arg(withAlpha(sub, 0.3).name(QColor::HexArgb), c.accent.name(QColor::HexArgb)));
    m_videoCircle->update();
}

bool FileCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_videoCircle && event->type() == QEvent::Paint) {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(m_videoCircle);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.accent);
        painter.drawEllipse(QRectF(m_videoCircle->rect()));
        painter.setBrush(c.onAccent);
        const QPointF mid = QRectF(m_videoCircle->rect()).center();
        QPainterPath tri;
        tri.moveTo(mid.x() - 4, mid.y() - 7);
        tri.lineTo(mid.x() + 7.5, mid.y());
        tri.lineTo(mid.x() - 4, mid.y() + 7);
        tri.closeSubpath();
        painter.drawPath(tri);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FileCard::refresh()
{
    const bool missing = m_error.has_value();
    m_kindIcon->setVisible(missing || (!isAudio() && !isVideo()));
    m_play->setVisible(!missing && isAudio());
    m_videoCircle->setVisible(!missing && isVideo());
    m_eye->setVisible(!missing);
    m_open->setVisible(!missing);
    m_save->setVisible(!missing);
    m_box->setCursor(!missing && (isVideo() || previewable()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (previewable())
        loadPreview();
    restyle();
    refreshAudio();
    Q_EMIT stateChanged();
}

void FileCard::refreshAudio()
{
    const ChatAudio &audio = ChatAudio::one();
    const bool mine = audio.path == m_path;
    const bool audioRow = isAudio() && !m_error;
    if (audioRow) {
        m_play->setLook(mine && audio.loading ? PlayButton::Look::spinner
                        : mine && audio.playing ? PlayButton::Look::pause
                                                : PlayButton::Look::play);
    }
    const bool timeline = audioRow && mine && audio.duration > 0 && !m_downloading;
    m_timeline->setVisible(timeline);
    m_size->setVisible(!timeline);
    if (timeline) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(0, int(std::min<qint64>(audio.duration, INT_MAX)));
        if (!m_slider->isSliderDown())
            m_slider->setValue(int(std::clamp<qint64>(audio.position, 0, audio.duration)));
        m_time->setText(clockText(audio.position) + QStringLiteral(" / ") + clockText(audio.duration));
    } else if (audioRow && !m_downloading) {
        m_size->setFullText(QStringLiteral("Нажми, чтобы послушать · ") + sizeText());
    } else {
        m_size->setFullText(sizeText());
    }
}

void FileCard::tap()
{
    if (m_error)
        return;
    if (isVideo())
        playVideo();
    else if (previewable())
        zoom();
}

void FileCard::zoom()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || !previewable())
        return;
    nav->push(new ImageZoomPage(image(m_store.api, m_store.api.imageUrl(m_path, 2400)), name()));
}

void FileCard::playVideo()
{
    if (Navigator *nav = Navigator::of(this))
        nav->push(new ChatVideoPage(m_store, m_path, name()));
}

void FileCard::listen()
{
    [](QPointer<FileCard> self, VekStore &store, QString path) -> QCoro::Task<> {
        try {
            co_await ChatAudio::one().toggle(store, path);
        } catch (...) {
            if (self)
                toast(QStringLiteral("Не проигралось: ") + failureText(std::current_exception()));
        }
    }(this, m_store, m_path);
}

void FileCard::reveal(bool open)
{
    if (open && isProgram(m_path)) {
        const ProgramCheck &check = programCheck();
        if (!(check ? check(this, m_path) : askBeforeProgram(this, m_path)))
            return;
    }
    [](QPointer<FileCard> self, VekApi api, QString path, bool open) -> QCoro::Task<> {
        try {
            co_await api.reveal(path, open);
        } catch (...) {
            if (self)
                toast(failureText(std::current_exception()));
        }
    }(this, m_store.api, m_path, open);
}

void FileCard::cancelDownload()
{
    if (!m_downloading)
        return;
    m_cancelled = true;
    m_downloading = false;
    ++m_downloadGen;
    refresh();
}

void FileCard::download()
{
    if (m_downloading || m_error)
        return;
    m_downloading = true;
    m_cancelled = false;
    m_progress = 0;
    const int gen = ++m_downloadGen;
    refresh();
    [](QPointer<FileCard> self, VekApi api, QString path, QString name, int gen) -> QCoro::Task<> {
        const auto wanted = [self, gen] { return self && !self->m_cancelled && self->m_downloadGen == gen; };
        const VekApi::Progress progress = [self, wanted](double fraction) {
            if (!wanted())
                return;
            self->m_progress = fraction;
            self->refreshAudio();
            Q_EMIT self->stateChanged();
        };
        const VekApi::StillWanted stillWanted = wanted;
        QString local;
        try {
            local = co_await api.download(path, name, progress, stillWanted);
        } catch (...) {
            if (wanted()) {
                self->m_downloading = false;
                self->refresh();
                toast(failureText(std::current_exception()));
            }
            co_return;
        }
        const auto discard = [&local] {
            QFile::remove(local);
            QDir().rmdir(QFileInfo(local).absolutePath());
        };
        if (!wanted()) {
            discard();
            co_return;
        }
        self->m_progress = 1;
        self->m_downloading = false;
        self->refresh();
        QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (downloads.isEmpty())
            downloads = QDir::homePath();
        const QString target = SavePicker::ask(self, QDir(downloads).filePath(QFileInfo(local).fileName()));
        if (target.isEmpty()) {
            discard();
            co_return;
        }
        // The dialog asked about replacing an existing file.
        if (QFileInfo(target).absoluteFilePath() != QFileInfo(local).absoluteFilePath())
            QFile::remove(target);
        bool saved = QFile::rename(local, target);
        if (!saved) {
            saved = QFile::copy(local, target);
            if (!saved)
                QFile::remove(target);
        }
        discard();
        toast(saved ? QStringLiteral("Файл сохранён: ") + QFileInfo(target).fileName()
                    : QStringLiteral("Не удалось сохранить файл"));
    }(this, m_store.api, m_path, name(), gen);
}

} // namespace vek
