#pragma once

#include "vek_office/core/records/models.h"

#include <QWidget>

namespace vek {

class StaffDirectory;
class StaffPicture;

// A staff member's small product tile: its product picture, the maker's "K" mark, or the
// department's icon on the department colour; the tooltip tells the role or department.
// Measures are those of a 30-point tile, scaled to size; the widget leaves a little room
// around the tile for its shadow.
class ProductIcon : public QWidget {
    Q_OBJECT
public:
    ProductIcon(StaffDirectory *office, const Staff &staff, qreal size = 30, QWidget *parent = nullptr);

    void setStaff(const Staff &staff);
    void refresh();

    QSize sizeHint() const override;
    // Where the tile lies inside the widget.
    QRectF tileRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintDeptTile(QPainter &painter, const QRectF &tile) const;

    StaffDirectory *m_office;
    Staff m_staff;
    qreal m_size;
    StaffPicture *m_picture;
};

} // namespace vek
