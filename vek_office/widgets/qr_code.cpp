#include "vek_office/widgets/qr_code.h"

#include <QImage>
#include <QPainter>

#include <qrencode.h>

#include <cmath>

namespace vek {

QrCode::QrCode(const QString &text, qreal side, bool quietZone, QWidget *parent)
    : QWidget(parent), m_side(side), m_quiet(quietZone)
{
    setFixedSize(sizeHint());
    setText(text);
}

void QrCode::setText(const QString &text)
{
    m_text = text;
    m_width = 0;
    m_dark.clear();
    const QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty()) {
        if (QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                             QR_ECLEVEL_M)) {
            m_width = code->width;
            m_dark.resize(qsizetype(m_width) * m_width);
            for (int i = 0; i < m_width * m_width; ++i)
                m_dark[i] = (code->data[i] & 1) != 0;
            QRcode_free(code);
        }
    }
    update();
}

bool QrCode::dark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_width)
        return false;
    return m_dark[qsizetype(y) * m_width + x];
}

QSize QrCode::sizeHint() const
{
    const int side = int(std::ceil(m_side));
    return {side, side};
}

void QrCode::draw(QPainter &painter, int sidePx) const
{
    painter.fillRect(QRect(0, 0, sidePx, sidePx), Qt::white);
    if (!ok())
        return;
    const int span = m_width + (m_quiet ? 8 : 0);
    const int module = std::max(1, sidePx / span);
    const int origin = (sidePx - module * span) / 2 + (m_quiet ? 4 * module : 0);
    for (int y = 0; y < m_width; ++y)
        for (int x = 0; x < m_width; ++x)
            if (m_dark[qsizetype(y) * m_width + x])
                painter.fillRect(QRect(origin + x * module, origin + y * module, module, module), Qt::black);
}

QImage QrCode::render(int sidePx) const
{
    QImage image(sidePx, sidePx, QImage::Format_RGB32);
    QPainter painter(&image);
    draw(painter, sidePx);
    return image;
}

void QrCode::paintEvent(QPaintEvent *)
{
    // Drawn in device pixels so that every module covers whole pixels.
    const qreal dpr = devicePixelRatioF();
    const int sidePx = int(std::floor(std::min(width(), height()) * dpr));
    QPainter painter(this);
    painter.scale(1 / dpr, 1 / dpr);
    painter.setRenderHint(QPainter::Antialiasing, false);
    draw(painter, sidePx);
}

} // namespace vek
