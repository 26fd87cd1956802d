#include "vek_office/screens/office/office_view.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/store/store.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"
#include "vek_office/widgets/theme.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace vek {

OfficeView::OfficeView(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_office(store)
{
    setObjectName(QStringLiteral("officeView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&store, &VekStore::changed, this, [this] {
        fitCamera();
        update();
    });
    connect(&Furn::ready(), &Notifier::changed, this, qOverload<>(&QWidget::update));
}

OfficeView::~OfficeView() = default;

void OfficeView::setAnimating(bool on)
{
    m_animating = on;
    schedule();
}

void OfficeView::schedule()
{
    const bool run = m_animating && isVisible();
    if (!run) {
        delete m_alarm;
        return;
    }
    if (m_alarm)
        return;
    m_alarm = Clock::get()->alarm(kTickMs, this);
    connect(m_alarm, &Alarm::rang, this, &OfficeView::tick);
}

void OfficeView::tick()
{
    if (m_alarm)
        m_alarm->deleteLater();
    m_alarm = nullptr;
    update();
    schedule();
}

void OfficeView::fitCamera()
{
    const QSizeF house = m_office.houseSize();
    m_cam.yaw = M_PI / 4;
    m_cam.pitch = 0.6154797;
    const Cam::Fit fit = Cam::fit(QRectF(0, 0, house.width(), house.height()), QSizeF(size()), QMarginsF(),
                                  m_cam.yaw, m_cam.pitch);
    m_cam.focus = fit.focus;
    m_cam.zoom = fit.zoom;
}

void OfficeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitCamera();
}

void OfficeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    schedule();
}

void OfficeView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    schedule();
}

void OfficeView::paintEvent(QPaintEvent *)
{
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (m_frame.size() != pixels || m_frame.devicePixelRatio() != ratio) {
        m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(ratio);
    }
    const VekColors &colors = VekTheme::vek(this);
    m_frame.fill(colors.bg);
    {
        QPainter canvas(&m_frame);
        OfficePainter painter(m_cam, colors, std::nullopt, m_office);
        painter.paint(canvas, QSizeF(size()));
    }
    ++m_frames;
    QPainter out(this);
    out.drawImage(QPointF(0, 0), m_frame);
}

} // namespace vek
