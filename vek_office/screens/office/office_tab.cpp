#include "vek_office/screens/office/office_tab.h"

#include "vek_office/screens/office/office_view.h"

#include "vek_office/core/store/store.h"

#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QLabel>
#include <QPainter>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

// The sample office's banner: a wrapped line on the accent colour; a click anywhere on it
// leaves the sample office.
class DemoBanner final : public QLabel {
public:
    explicit DemoBanner(std::function<void()> onClick)
        : QLabel(OfficeTab::demoBannerText())
        , m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("demoBanner"));
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
        setContentsMargins(14, 10, 14, 10);
        setAutoFillBackground(false);
        VekTheme::follow(this, [this] {
            setFont(nunito(14, 700));
            QPalette pal = palette();
            pal.setColor(QPalette::WindowText, VekTheme::vek(this).onAccent);
            setPalette(pal);
        });
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(VekTheme::vek(this).accent);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.end();
        QLabel::paintEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

QString OfficeTab::demoBannerText()
{
    return QStringLiteral("Это пример офиса — кофейня «Зерно». Нажми, чтобы выйти и подключить свой офис с Мака.");
}

OfficeTab::OfficeTab(VekStore &store, OpenInbox openInbox, OpenStudio openStudio, QWidget *parent)
    : PlaceholderPage(QString(), QString(), false, parent)
    , StoreView(store)
    , m_openInbox(std::move(openInbox))
    , m_openStudio(std::move(openStudio))
    , m_banner(new DemoBanner([this] { this->store().leaveDemo(); }))
    , m_needs(new QPushButton)
    , m_view(new OfficeView(store))
{
    setObjectName(QStringLiteral("OfficeTab"));
    // The banner is the only way out of the sample office.
    body()->addWidget(m_banner);

    m_needs->setObjectName(QStringLiteral("needsShortcut"));
    m_needs->setFlat(true);
    connect(m_needs, &QPushButton::clicked, this, [this] {
        if (m_openInbox)
            m_openInbox(QStringLiteral("needs"));
    });
    body()->addWidget(m_needs, 0, Qt::AlignLeft);
    body()->addWidget(m_view, 1);
    fillBody();
    followStore(this);
}

void OfficeTab::setAnimating(bool on)
{
    m_animating = on;
    m_view->setAnimating(on);
}

void OfficeTab::refresh()
{
    setTitle(store().officeName);
    m_banner->setVisible(store().isDemo());
    const int working = store().count(QStringLiteral("working"));
    setNote(working > 0 ? QStringLiteral("Сотрудников: %1 · в работе: %2").arg(store().staff.size()).arg(working)
                        : QStringLiteral("Сотрудников: %1 · сейчас никто не занят").arg(store().staff.size()));
    const int waiting = store().count(QStringLiteral("needs"));
    m_needs->setText(QStringLiteral("Ждут тебя: %1").arg(waiting));
    m_needs->setVisible(waiting > 0);
}

} // namespace vek
