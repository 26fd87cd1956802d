#pragma once

// OfficeView: the painted office in the office tab.
//
// The view owns the camera and one frame image (ARGB32 premultiplied at the screen's
// pixel ratio: the scene's blend modes need the raster engine). Each paint builds an
// OfficePainter around the scene's read-only view of the store, draws the frame into the
// image and shows it. It repaints when the store changes, when scene pictures arrive
// (Furn::ready) and, while animating and shown, on a ticker of at most one frame per 15 ms.
// For now the camera stays fitted to the whole house.

#include "vek_office/core/base/clock.h"
#include "vek_office/office/camera.h"
#include "vek_office/office/scene_office.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vek {

class VekStore;

class OfficeView final : public QWidget {
    Q_OBJECT
public:
    explicit OfficeView(VekStore &store, QWidget *parent = nullptr);
    ~OfficeView() override;

    static constexpr int kTickMs = 15;

    // Runs the ticker while on and shown.
    void setAnimating(bool on);
    bool animating() const { return m_animating; }
    bool ticking() const { return m_alarm != nullptr; }

    Cam &camera() { return m_cam; }
    // How many frames were painted (tests).
    int frames() const { return m_frames; }
    // The last frame (tests).
    const QImage &frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fitCamera();
    void tick();
    void schedule();

    VekStore &m_store;
    StoreOffice m_office;
    Cam m_cam;
    QImage m_frame;
    QPointer<Alarm> m_alarm;
    bool m_animating = false;
    int m_frames = 0;
};

} // namespace vek
