#include "vek_office/core/store/video_review.h"

#include "vek_office/core/base/quotes.h"

namespace vek {

const StudioSettings &StudioSettings::defaults()
{
    static const StudioSettings settings;
    return settings;
}

QString studioPath(const VideoItem &video, const StudioSettings &settings)
{
    return QStringLiteral("~/Developer/") + settings.projectFolder + u'/' + video.file;
}

std::optional<ReviewHandOff> reviewHandOff(const VideoItem &video, const QString &status, const QString &note,
                                           bool publish, const StudioSettings &settings)
{
    const QString where = quoted(video.name) + QStringLiteral(", проект ") + video.project
        + QStringLiteral(", файл `") + studioPath(video, settings) + u'`';
    ReviewHandOff out;
    if (status == QLatin1String("approved")) {
        if (!publish) {
            out.feedText = QStringLiteral("Утверждён без публикации: ") + video.name;
            return out;
        }
        out.askAgent = QStringLiteral("publish");
        out.askLabel = QStringLiteral("Утверждён ролик");
        out.askText = QStringLiteral("Автор утвердил ролик к публикации (кнопка «Утверждаю» в кинозале офиса): ") + where
            + u'.';
        if (!note.isEmpty())
            out.askText += QStringLiteral(" Пожелание автора: ") + quoted(note) + QStringLiteral(".");
        out.askText += QStringLiteral(" Опубликуй по правилам студии: аккаунты проекта по `_studio/публикация.md`, "
                                      "подпись — caption.txt в папке ролика (или подготовь, если нет), после публикации "
                                      "posts_list_failed и проверка блокировок YouTube.");
        out.askText += QStringLiteral(" Ролики проекта ") + quoted(settings.keptProject) + QStringLiteral(" через ")
            + settings.outsideService + QStringLiteral(" не публикуются: такой ролик только подготовь и сообщи автору.");
        out.feedText = QStringLiteral("Утверждён: ") + video.name + QStringLiteral(" → ") + settings.publisherDative
            + QStringLiteral(" на публикацию");
        out.feedAgent = out.askAgent;
        return out;
    }
    if (status == QLatin1String("rework")) {
        out.askAgent = QStringLiteral("editor");
        out.askLabel = QStringLiteral("Доработка ролика");
        out.askText = QStringLiteral("Автор вернул ролик на доработку (кинозал офиса): ") + where
            + QStringLiteral(". Что поправить, слова автора: «")
            + (note.isEmpty() ? QStringLiteral("без комментария — уточни у автора") : note)
            + QStringLiteral("». Поправь, пересобери, положи новую версию в «готовые» и сообщи. Не публикуй.");
        out.feedText = QStringLiteral("На доработку: ") + video.name + QStringLiteral(" → ") + settings.editorDative;
        out.feedAgent = out.askAgent;
        return out;
    }
    return std::nullopt;
}

} // namespace vek
