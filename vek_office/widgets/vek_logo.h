#pragma once

#include <QWidget>

namespace vek {

// The product's two-part word mark: "Vek" and "mora" in a filled rounded box. size is the
// display size and the unit of the mark's measures (22, 26, 30 or 38).
class VekLogo : public QWidget {
    Q_OBJECT
public:
    explicit VekLogo(qreal size = 30, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The measures of the mark, for tests: the gap, the box's padding and corner radius.
    qreal gap() const { return 0.22 * m_size; }
    QMarginsF boxPadding() const { return {0.36 * m_size, 0.2 * m_size, 0.36 * m_size, 0.26 * m_size}; }
    qreal boxRadius() const { return 0.42 * m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Layout {
        QRectF vek, box, mora;
    };
    Layout layout() const;

    qreal m_size;
};

} // namespace vek
