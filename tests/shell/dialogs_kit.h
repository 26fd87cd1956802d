#pragma once

// What the dialog tests share: a shown window that hosts sheets, dialogs and the toast, a
// manual clock, and a store of the café office whose engine client talks to a fake engine
// on 127.0.0.1.

#include "fake_http.h"
#include "manual_clock.h"
#include "shell_kit.h"
#include "async_wait.h"
#include "at_rest.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

namespace dialogkit {

inline vektest::Reply refusal(const char *message, int status = 500)
{
    return vektest::Reply::json(QByteArray(R"({"error":")") + message + R"("})", status);
}

// One manual clock for the whole run: requests that outlive their test keep their time
// limits on it, so it must outlive them.
inline vektest::ManualClock &sharedClock()
{
    static auto *clock = new vektest::ManualClock;
    return *clock;
}

struct Desk {
    vektest::ManualClock &clock = sharedClock();
    vektest::ClockScope clockScope{&clock};
    shellkit::StoreFixture office;
    vektest::FakeHttpServer engine;
    QWidget window;

    explicit Desk(QSize size = QSize(900, 700))
    {
        vek::VekTheme::get()->apply(false);
        office.open();
        store().api = vek::VekApi(engine.baseUrl(), QString());
        window.resize(size);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the test window was not shown");
        vek::Toast::setHost(&window);
    }
    ~Desk()
    {
        vek::Toast::hide();
        vek::Toast::setHost(nullptr);
    }

    vek::VekStore &store() { return *office.store; }
    void changed() { office.changed(); }

    // The toast's text, or an empty text when none is shown.
    static QString toastText()
    {
        vek::ToastView *view = vek::Toast::visible();
        return view ? view->text() : QString();
    }
    vek::BottomSheet *sheet() { return vek::BottomSheet::topmost(&window); }
    vek::AlertDialog *alert() { return vek::AlertDialog::topmost(&window); }

    // Processes events until done() holds, within the kit's patience.
    static bool waitFor(const std::function<bool()> &done) { return vektest::pumpUntil(done); }
    // Lets what the last step started come to rest: the window's entrances and exits play
    // to their end, and the engine has answered what it was asked (but replies held at a
    // gate). A request holds its time limit on the clock from the moment it is sent, so
    // "nothing was sent" is told by the clock's alarms since a mark.
    bool settleEvents() { return vektest::waitAtRest(&window) && engine.waitAnswered(); }
};

inline void click(QAbstractButton *button)
{
    QVERIFY2(button, "no such button");
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace dialogkit
