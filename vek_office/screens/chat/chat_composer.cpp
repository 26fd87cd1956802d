#include "vek_office/screens/chat/chat_composer.h"

#include "vek_office/screens/chat/chat_parts.h"
#include "vek_office/screens/dialogs/pic_strip.h"
#include "vek_office/screens/media/file_card.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace vek {

ChatComposer::ChatComposer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChatComposerBox"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 4, 10, 10);
    column->setSpacing(6);

    m_picStrip = new PicStrip({}, false, [this](int i) { Q_EMIT pictureMarked(i); },
                              [this](int i) { Q_EMIT pictureRemoved(i); }, this);
    column->addWidget(m_picStrip);

    m_fileChip = new ChatStrip(this);
    m_fileChip->setObjectName(QStringLiteral("FileChip"));
    {
        auto *row = new QHBoxLayout(m_fileChip);
        row->setContentsMargins(12, 6, 6, 6);
        row->addWidget(new AppIcon(icons::clip, 20, std::nullopt, 1.8, m_fileChip));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_fileName = new QLabel(m_fileChip);
        m_fileName->setTextFormat(Qt::PlainText);
        VekTheme::setTextStyle(m_fileName, TextRole::labelMedium);
        m_fileSize = new QLabel(m_fileChip);
        VekTheme::setTextStyle(m_fileSize, TextRole::bodySmall);
        m_fileProgress = new QProgressBar(m_fileChip);
        m_fileProgress->setTextVisible(false);
        m_fileProgress->setFixedHeight(4);
        m_fileProgress->setRange(0, 1000);
        texts->addWidget(m_fileName);
        texts->addWidget(m_fileSize);
        texts->addWidget(m_fileProgress);
        row->addLayout(texts, 1);
        m_fileRemove = chatIconButton(icons::close, QStringLiteral("Убрать файл"), m_fileChip, 32);
        connect(m_fileRemove, &QToolButton::clicked, this, &ChatComposer::fileRemoved);
        row->addWidget(m_fileRemove);
    }
    column->addWidget(m_fileChip);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_attachButton = chatIconButton(icons::clip, QStringLiteral("Прикрепить картинку или файл"), this, 44);
    connect(m_attachButton, &QToolButton::clicked, this, &ChatComposer::attachClicked);
    row->addWidget(m_attachButton, 0, Qt::AlignBottom);
    m_input = new ComposerField(this);
    connect(m_input, &ComposerField::sendRequested, this, &ChatComposer::sendClicked);
    row->addWidget(m_input, 1, Qt::AlignBottom);
    m_micButton = chatIconButton(icons::mic, QStringLiteral("Сказать голосом"), this, 44);
    connect(m_micButton, &QToolButton::clicked, this, &ChatComposer::micClicked);
    row->addWidget(m_micButton, 0, Qt::AlignBottom);
    m_sendButton = chatIconButton(icons::arrowUp, QStringLiteral("Отправить"), this, 44);
    connect(m_sendButton, &QToolButton::clicked, this, &ChatComposer::sendClicked);
    row->addWidget(m_sendButton, 0, Qt::AlignBottom);
    column->addLayout(row);
}

void ChatComposer::present(const QList<QByteArray> &pictures, const std::optional<AttachedFile> &file,
                           std::optional<double> progress, bool busy)
{
    const bool text = !m_input->toPlainText().trimmed().isEmpty();
    m_attachButton->setEnabled(!busy);
    m_micButton->setEnabled(!busy);
    m_micButton->setToolTip(text ? QStringLiteral("Продолжить голосом") : QStringLiteral("Сказать голосом"));
    m_sendButton->setVisible(text || !pictures.isEmpty() || file);
    m_sendButton->setEnabled(!busy);
    m_picStrip->setVisible(!pictures.isEmpty());
    if (!pictures.isEmpty()) {
        m_picStrip->setPictures(pictures);
        m_picStrip->setSending(busy);
    }
    m_fileChip->setVisible(file.has_value());
    if (file) {
        m_fileName->setText(file->name);
        m_fileSize->setText(fileSize(file->size));
        m_fileSize->setVisible(!progress);
        m_fileProgress->setVisible(progress.has_value());
        if (progress) {
            // Indeterminate until the first bytes went up.
            if (*progress > 0) {
                m_fileProgress->setRange(0, 1000);
                m_fileProgress->setValue(int(*progress * 1000));
            } else {
                m_fileProgress->setRange(0, 0);
            }
        }
        m_fileRemove->setEnabled(!busy);
    }
}

} // namespace vek
