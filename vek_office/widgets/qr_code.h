#pragma once

// A QR code drawn from a text: dark modules on white, each module a whole number of device
// pixels so the code stays sharp at any scale, centred in a square of the given side, with
// or without the standard quiet zone of four modules. A text too long for any QR code
// draws nothing and says so through ok().

#include <QList>
#include <QString>
#include <QWidget>

namespace vek {

class QrCode final : public QWidget {
    Q_OBJECT
public:
    QrCode(const QString &text, qreal side, bool quietZone = true, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The text could be encoded.
    bool ok() const { return m_width > 0; }
    // Modules along one side (without the quiet zone), 0 when not ok.
    int modules() const { return m_width; }
    bool dark(int x, int y) const;

    // The code alone as an image of side device pixels (white background).
    QImage render(int sidePx) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw(QPainter &painter, int sidePx) const;

    QString m_text;
    qreal m_side;
    bool m_quiet;
    int m_width = 0;
    QList<bool> m_dark; // row by row
};

} // namespace vek
