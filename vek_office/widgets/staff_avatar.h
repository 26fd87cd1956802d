#pragma once

#include "vek_office/core/records/models.h"

#include <QWidget>

namespace vek {

class StaffDirectory;
class StaffPicture;

// A staff member's face picture, product picture or letter tile in a rounded square of
// `size` points, with an optional status dot that overhangs the lower right corner (the
// widget is then 3 points larger each way so the dot is not cut).
class StaffAvatar : public QWidget {
    Q_OBJECT
public:
    StaffAvatar(StaffDirectory *office, const Staff &staff, qreal size, bool status = false, QWidget *parent = nullptr);

    void setStaff(const Staff &staff);
    // Reads the status and picture addresses again (the office changed).
    void refresh();

    // The letter tile: "K" for the maker's agent, else the badge, else the first
    // user-perceived character of the name (an emoji or an accented letter stays whole).
    static QString letterOf(const Staff &staff);
    QColor tileColor() const;
    QColor letterColor() const;
    // Whether the dot shows (status asked for and the agent is not idle), and its colour.
    bool dotShown() const;
    QColor dotColor() const;
    // The picture on show, null while the letter tile stands.
    QImage picture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor deptColor() const;
    bool maker() const;

    StaffDirectory *m_office;
    Staff m_staff;
    qreal m_size;
    bool m_status;
    bool m_face = false; // the picture asked for is a face (it sits on a light tile)
    StaffPicture *m_picture;
};

} // namespace vek
