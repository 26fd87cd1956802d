#include "vek_office/screens/human/human_files.h"

#include "vek_office/core/records/human_texts.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vek {

HumanFileList::HumanFileList(QWidget *parent) : QWidget(parent), m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
}

void HumanFileList::set(const QList<HumanFile> &files)
{
    QStringList paths;
    for (const HumanFile &file : files)
        paths << file.path;
    if (paths != m_rowPaths) {
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        m_ticks.clear();
        for (qsizetype i = 0; i < files.size(); ++i) {
            const HumanFile &file = files[i];
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(10);
            auto *tick = new QCheckBox;
            tick->setAccessibleName(file.name);
            line->addWidget(tick, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(1);
            texts->addWidget(textLabel(file.name + (file.dir ? QStringLiteral("/") : QString()), nunito(15, 700)));
            texts->addWidget(textLabel((file.dir ? QStringLiteral("папка") : QStringLiteral("файл")) + QStringLiteral(" · ") +
                                           humanSize(file.size),
                                       nunito(13, 600), Tone::muted));
            line->addLayout(texts, 1);
            m_rows->addWidget(row);
            m_ticks.append(tick);
            const QString path = file.path;
            connect(tick, &QCheckBox::toggled, this, [this, path](bool on) {
                if (onTick)
                    onTick(path, on);
            });
        }
        m_rowPaths = paths;
    }
    for (qsizetype i = 0; i < m_ticks.size() && i < files.size(); ++i) {
        if (m_ticks[i]->isChecked() != files[i].on) {
            const QSignalBlocker quiet(m_ticks[i]);
            m_ticks[i]->setChecked(files[i].on);
        }
    }
}

} // namespace vek
