#pragma once

// What the office view tests share: a frame ticker fired by hand, and an office on a fake
// engine laid out on a 30 x 20 floor: the director's room, a bar with three staff, the
// studio's screening room "tumo" (stage 4) and the creative room "crea" with the
// accountant and the statistics agent.

#include "../chat/inbox_kit.h"

#include "vek_office/office/scene_state.h"
#include "vek_office/screens/office/frame_ticker.h"
#include "vek_office/screens/office/office_view.h"

#include <QList>
#include <QPointer>

namespace viewkit {

// A ticker that ticks only when the test fires it.
class ManualTicker final : public vek::FrameTicker {
public:
    using FrameTicker::FrameTicker;
    void start() override
    {
        m_running = true;
        ++starts;
    }
    void stop() override { m_running = false; }
    bool running() const override { return m_running; }
    // One display frame at elapsedUs since the last start (only while running).
    void fire(qint64 elapsedUs)
    {
        if (m_running)
            Q_EMIT tick(elapsedUs);
    }
    int starts = 0;

private:
    bool m_running = false;
};

// Installs the manual ticker for the scope of a test; last() is the newest one made.
class TickerScope {
public:
    TickerScope()
    {
        vek::FrameTicker::install([this](QObject *parent) {
            auto *t = new ManualTicker(parent);
            made.append(t);
            return t;
        });
    }
    ~TickerScope() { vek::FrameTicker::install({}); }
    ManualTicker *last() const { return made.isEmpty() ? nullptr : made.last().data(); }
    QList<QPointer<ManualTicker>> made;
};

inline vek::Json viewMeta()
{
    using vek::Json;
    return Json{
        {"name", "Кофейня «Зерно»"},
        {"short", "Зерно"},
        {"director", "tavo"},
        {"features", Json::array({"studio"})},
        {"appstatsAgent", "appana"},
        {"size", Json::array({30, 20})},
        {"depts",
         {{"dir", {{"name", "Дирекция"}, {"zone", {0, 0, 10, 10}}}},
          {"bar", {{"name", "Бар"}, {"zone", {10, 0, 10, 10}}}},
          {"tumo", {{"name", "Кинозал"}, {"zone", {20, 0, 10, 10}}, {"stage", 4}}},
          {"crea", {{"name", "Креатив"}, {"zone", {0, 10, 30, 10}}}}}},
        {"staff",
         Json::array({{{"id", "tavo"}, {"dept", "dir"}, {"name", "Таво"}, {"role", "Директор"}},
                      {{"id", "ann"}, {"dept", "bar"}, {"name", "Аня"}, {"role", "Бариста"}},
                      {{"id", "bo"}, {"dept", "bar"}, {"name", "Бо"}, {"role", "Пекарь"}},
                      {{"id", "cy"}, {"dept", "bar"}, {"name", "Си"}, {"role", "Кассир"}},
                      {{"id", "buhgalter"}, {"dept", "crea"}, {"name", "Бух"}, {"role", "Бухгалтер"}},
                      {{"id", "appana"}, {"dept", "crea"}, {"name", "Ана"}, {"role", "Аналитик"}}})},
        {"actions", Json::object()},
    };
}

// The office, and a view on it in a window of the given size, laid out and shown.
struct ViewRig {
    TickerScope tickers;
    inboxkit::Office office;
    QWidget window;
    vek::OfficeView *view;

    explicit ViewRig(QSize size = QSize(1000, 700), vek::Json meta = viewMeta())
    {
        vek::resetScene();
        office.store->_applyMeta(meta);
        office.changed();
        view = new vek::OfficeView(*office.store, &window);
        view->setGeometry(QRect(QPoint(0, 0), size));
        window.resize(size);
        window.show();
        view->setAnimating(true);
        view->onLifecycle(Qt::ApplicationActive);
    }
    vek::VekStore &store() { return *office.store; }
    ManualTicker &ticker() { return *tickers.last(); }
    // Runs frames every 16 ms until the camera settles (at most n frames).
    void settle(int n = 400)
    {
        qint64 t = 0;
        for (int i = 0; i < n && ticker().running() && !view->rig().settled(); ++i)
            ticker().fire(t += 16000);
    }
};

} // namespace viewkit
