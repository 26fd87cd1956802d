#pragma once

// Shared pieces of the media tests: a store whose engine is a fake HTTP server, a window
// with a navigator for pages and the toast, and the text of the toast on screen.

#include "fake_http.h"
#include "quiet.h"
#include "temp_env.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/widgets/toast.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <memory>

namespace mediatest {

inline const QString kToken = QStringLiteral("tok-media");

struct MediaWorld {
    vektest::TempEnv env;
    vektest::FakeHttpServer engine;
    vek::Prefs prefs{env.configDir() + QStringLiteral("/prefs.ini")};
    std::unique_ptr<vek::VekStore> store = std::make_unique<vek::VekStore>(prefs);
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    vek::Navigator *nav = new vek::Navigator(new QWidget, window.get());

    MediaWorld()
    {
        vektest::RepliesWatch::start();
        store->api = vek::VekApi(engine.baseUrl(), kToken);
        window->resize(420, 760);
        nav->resize(window->size());
        vek::Toast::setHost(window.get());
    }
    ~MediaWorld()
    {
        vek::Toast::hide();
        vek::Toast::setHost(nullptr);
        nav->popToFirst();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The toast's text, or empty when none shows.
    static QString toastText()
    {
        const vek::ToastView *view = vek::Toast::visible();
        return view ? view->text() : QString();
    }
};

// A picture's bytes as a file of the given format would hold them.
inline QByteArray encoded(const QImage &picture, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

} // namespace mediatest
