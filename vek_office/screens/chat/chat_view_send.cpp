// What the owner sends from the chat: pictures and a file attached to the message, the
// one send with its uploads, and dictation into the composer.

#include "vek_office/screens/chat/chat_view.h"

#include "vek_office/core/account/voice.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/chat_parts.h"
#include "vek_office/screens/chat/chat_pics.h"
#include "vek_office/screens/chat/chat_rows.h"
#include "vek_office/screens/dialogs/recent_photo.h"
#include "vek_office/screens/media/chat_audio.h"
#include "vek_office/screens/media/image_zoom_page.h"
#include "vek_office/screens/media/markup_page.h"
#include "vek_office/screens/media/result_page.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QFileInfo>
#include <QMenu>
#include <QTextCursor>
#include <QToolButton>

namespace vek {

namespace {

// The stored file's path from an upload reply; a path that would break its marker is
// refused.
QString storedPath(const Json &reply)
{
    const auto it = reply.is_object() ? reply.find("path") : reply.end();
    if (it == reply.end() || !it->is_string())
        throw VekApiError(QStringLiteral("офис не назвал сохранённый файл"));
    const QString path = toQString(it->get<std::string>());
    if (!markerSafe(path))
        throw VekApiError(QStringLiteral("офис назвал файл непонятно"));
    return path;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Attachments

void ChatView::attachFile(const PickedFile &picked)
{
    if (picked.path.isEmpty()) {
        toast(QStringLiteral("Не получилось открыть файл"));
        return;
    }
    const qint64 size = picked.size ? *picked.size : QFileInfo(picked.path).size();
    m_file = AttachedFile{picked.name, picked.path, size};
    refreshComposer();
}

void ChatView::addPictures(const QList<QByteArray> &pictures)
{
    const int room = maxPictures - int(m_pics.size());
    const QList<QByteArray> taken = pictures.mid(0, room);
    m_pics.append(taken);
    if (pictures.size() > room)
        toast(QStringLiteral("Взял первые %1: в сообщении не больше %2 картинок").arg(room).arg(maxPictures));
    refreshComposer();
    if (taken.size() == 1)
        markPicture(int(m_pics.size()) - 1);
}

QCoro::Task<> ChatView::attach()
{
    QPointer<ChatView> self(this);
    QMenu sheet(this);
    QAction *pictures = sheet.addAction(QIcon(AppIcon::pixmap(icons::picture, 20, VekTheme::vek(this).ink)),
                                        QStringLiteral("Картинки (до 10)"));
    QAction *anyFile = sheet.addAction(QIcon(AppIcon::pixmap(icons::clip, 20, VekTheme::vek(this).ink)),
                                       QStringLiteral("Любой файл: документ, видео, архив"));
    QAction *chosen = sheet.exec(m_composer->attachButton()->mapToGlobal(QPoint(0, -sheet.sizeHint().height())));
    if (!self || !chosen)
        co_return;
    if (chosen == pictures) {
        co_await addFromPicker();
        co_return;
    }
    Q_UNUSED(anyFile)
    const std::optional<PickedFile> picked = co_await Pickers::get().file(this);
    if (!self || !picked)
        co_return;
    attachFile(*picked);
}

QCoro::Task<> ChatView::addFromPicker()
{
    if (m_pics.size() >= maxPictures) {
        toast(QStringLiteral("Уже 10 картинок: это предел одного сообщения"));
        co_return;
    }
    QPointer<ChatView> self(this);
    const int room = maxPictures - int(m_pics.size());
    const QList<QByteArray> picked = co_await Pickers::get().pictures(this, room, pictureWidth, pictureQuality);
    if (!self || picked.isEmpty())
        co_return;
    addPictures(picked);
}

QCoro::Task<> ChatView::addRecent()
{
    if (m_busy)
        co_return;
    if (m_pics.size() >= maxPictures) {
        toast(QStringLiteral("Уже 10 картинок: это предел одного сообщения"));
        co_return;
    }
    QPointer<ChatView> self(this);
    const std::optional<QByteArray> photo = co_await m_photo->take();
    if (!self)
        co_return;
    if (!photo) {
        if (m_photo->state() == QLatin1String("hidden"))
            toast(QStringLiteral("Не нашёл картинку в папке «Изображения»"));
        co_return;
    }
    m_pics.append(*photo);
    refreshComposer();
    co_await markPicture(int(m_pics.size()) - 1);
}

QCoro::Task<> ChatView::markPicture(int index)
{
    if (index < 0 || index >= m_pics.size())
        co_return;
    QPointer<ChatView> self(this);
    const QByteArray before = m_pics.at(index);
    Navigator *nav = navigatorFor(this);
    if (!nav)
        co_return;
    const std::optional<QByteArray> marked = co_await pushForResult(*nav, new MarkupPage(before));
    if (!self || !marked)
        co_return;
    // The picture may have moved or gone meanwhile.
    const qsizetype at = m_pics.indexOf(before);
    if (at < 0)
        co_return;
    m_pics[at] = *marked;
    refreshComposer();
}

void ChatView::zoomPicture(const QString &markerPath)
{
    Navigator *nav = navigatorFor(this);
    const std::optional<EngineImage> source = chatPicture(store().api, markerPath);
    if (nav && source)
        nav->push(new ImageZoomPage(*source, QString()));
}

void ChatView::removePicture(int index)
{
    if (index < 0 || index >= m_pics.size() || m_busy)
        return;
    m_pics.removeAt(index);
    refreshComposer();
}

// ---------------------------------------------------------------------------------------
// Sending

QCoro::Task<> ChatView::send(std::optional<QString> text, std::optional<QString> label)
{
    if (m_sending)
        co_return;
    m_sending = true;
    QPointer<ChatView> self(this);
    try {
        co_await sendNow(std::move(text), std::move(label));
    } catch (...) {
        // sendNow tells of every failure it expects; one it does not is told here, so
        // that a message never goes missing without a word.
        if (self)
            toast(QStringLiteral("Сообщение не отправилось: ") + failureText(std::current_exception()));
    }
    if (self)
        self->m_sending = false;
}

QCoro::Task<> ChatView::sendNow(std::optional<QString> text, std::optional<QString> label)
{
    QPointer<ChatView> self(this);
    VekStore *s = &store();
    const QString agentId = m_agentId;
    const bool fromComposer = !text;
    const QString body = fromComposer ? m_input->toPlainText().trimmed() : text->trimmed();
    const QList<QByteArray> pics = fromComposer ? m_pics : QList<QByteArray>();
    const std::optional<AttachedFile> file = fromComposer ? m_file : std::nullopt;
    if (body.isEmpty() && pics.isEmpty() && !file)
        co_return;
    const QString placeholder = body.isEmpty() ? bareHead(file.has_value(), int(pics.size())) : body;
    const LogEntry line = s->addPending(agentId, placeholder);
    if (fromComposer)
        m_input->clear();
    // Takes the line away and gives the text back to an empty composer.
    const auto undo = [&] {
        s->dropPending(agentId, line);
        if (self && fromComposer && self->m_input->toPlainText().trimmed().isEmpty())
            self->m_input->setPlainText(body);
    };
    const VekApi api = s->api;

    std::optional<QString> filePath;
    if (file) {
        m_busy = true;
        m_progress = 0;
        refreshComposer();
        std::exception_ptr failure;
        // A named callback: GCC 12 destroys a temporary handed to a coroutine inside
        // co_await twice, and this one holds a guarded pointer.
        const VekApi::Progress progress = [self](double fraction) {
            if (!self)
                return;
            self->m_progress = fraction;
            self->refreshComposer();
        };
        try {
            const Json reply = co_await api.uploadFile(file->path, file->name, file->size, progress);
            filePath = storedPath(reply);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            undo();
            if (self) {
                m_busy = false;
                m_progress.reset();
                refreshComposer();
                toast(QStringLiteral("Файл не загрузился: ") + failureText(failure));
            }
            co_return;
        }
        if (self) {
            m_progress.reset();
            refreshComposer();
        }
    }

    QStringList picPaths;
    if (!pics.isEmpty()) {
        if (self) {
            m_busy = true;
            refreshComposer();
        }
        std::exception_ptr failure;
        try {
            for (const QByteArray &picture : pics) {
                const auto [bytes, type] = picForUpload(picture);
                const Json reply = co_await api.upload(bytes, type);
                picPaths.append(storedPath(reply));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            undo();
            if (self) {
                m_busy = false;
                refreshComposer();
                toast(QStringLiteral("Картинка не загрузилась: ") + failureText(failure));
            }
            co_return;
        }
    }

    if (self) {
        m_busy = false;
        refreshComposer();
    }

    const QString message = withMarkers(body, filePath, picPaths);
    const std::optional<LogEntry> replaced = line;
    const VekStore::AskOutcome outcome = co_await s->askTold(agentId, message, label, replaced);
    const std::optional<QString> error = outcome.error;
    if (outcome.note && self)
        toast(*outcome.note);
    if (!error) {
        // The message is on its way: only now do its attachments leave the composer.
        if (self && fromComposer) {
            if (file && m_file == file)
                m_file.reset();
            for (const QByteArray &sent : pics)
                m_pics.removeOne(sent);
            refreshComposer();
        }
        co_return;
    }
    if (self && fromComposer && self->m_input->toPlainText().trimmed().isEmpty())
        self->m_input->setPlainText(body);
    if (self)
        toast(*error);
}

// ---------------------------------------------------------------------------------------
// Dictation

void ChatView::takeVoiceError()
{
    if (const std::optional<QString> error = m_voice->error()) {
        m_voice->clearError();
        toast(*error);
    }
}

void ChatView::joinWords(const QString &words)
{
    const QString held = m_input->toPlainText().trimmed();
    m_input->setPlainText(held.isEmpty() ? words : held + QLatin1Char(' ') + words);
    m_input->moveCursor(QTextCursor::End);
}

QCoro::Task<> ChatView::micStart()
{
    m_input->clearFocus();
    // A playing file must not sound into the microphone.
    ChatAudio::one().stop();
    co_await m_voice->start();
}

QCoro::Task<std::optional<QString>> ChatView::stopListening()
{
    if (m_voiceStopping)
        co_return std::nullopt;
    QPointer<ChatView> self(this);
    m_voiceStopping = true;
    m_voiceBar->setStopping(true);
    const QString words = co_await m_voice->stop();
    if (!self)
        co_return std::nullopt;
    m_voiceStopping = false;
    m_voiceBar->setStopping(false);
    co_return words;
}

QCoro::Task<> ChatView::micPause()
{
    const std::optional<QString> words = co_await stopListening();
    if (!words)
        co_return;
    if (!words->isEmpty())
        joinWords(*words);
    m_input->moveCursor(QTextCursor::End);
    m_input->setFocus();
    refresh();
}

QCoro::Task<> ChatView::micSend()
{
    const std::optional<QString> words = co_await stopListening();
    if (!words)
        co_return;
    refresh();
    if (words->isEmpty() && m_input->toPlainText().trimmed().isEmpty()) {
        toast(QStringLiteral("Ничего не услышал. Попробуй ещё раз."));
        co_return;
    }
    if (!words->isEmpty())
        joinWords(*words);
    co_await send();
}

void ChatView::micCancel()
{
    m_voice->cancel();
}

} // namespace vek
