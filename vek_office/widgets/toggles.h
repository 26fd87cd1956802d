#pragma once

// The two choice controls of the settings screens, painted in the palette:
//   - VekSwitch: an on/off switch, an accent track with the knob at the right when on, a
//     line-coloured track with the knob at the left when off. A tap only asks for the
//     other value (flipRequested); the owner of the switch decides and calls setOn, so a
//     switch whose change must first be accepted elsewhere never shows a value it lacks.
//   - SegmentedControl: a row of segments of which exactly one is chosen, without a
//     check mark; a tap on another segment shows it and tells the new value (picked).
// Both take the keyboard focus and answer to Space (the switch) and the arrow keys.

#include <QList>
#include <QString>
#include <QWidget>

namespace vek {

class VekSwitch final : public QWidget {
    Q_OBJECT
public:
    explicit VekSwitch(bool on = false, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // What a tap does: asks for !isOn().
    void flip();

    QSize sizeHint() const override { return {46, 28}; }

Q_SIGNALS:
    void flipRequested(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_on;
};

class SegmentedControl final : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString label;
        QString value;
    };

    explicit SegmentedControl(QList<Segment> segments, QWidget *parent = nullptr);

    QString value() const;
    int current() const { return m_current; }
    // Shows the segment with that value (nothing changes for an unknown value).
    void setValue(const QString &value);
    // What a tap on segment index does.
    void pick(int index);
    QStringList labels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void picked(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF segmentRect(int index) const;

    QList<Segment> m_segments;
    int m_current = 0;
};

} // namespace vek
