#pragma once

// The app's end of the menu channel as a recorder, and shell seams that count instead of
// quitting or drawing a tray.

#include "menu_bar.h"

#include "vek_office/shell/menu_channel.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>

namespace nativekit {

class AppEnd {
public:
    AppEnd()
    {
        vek::MenuChannel::get().setAppHandler([this](const QString &method, const vek::Json &argument) {
            calls.append({method, argument});
            return vek::MenuChannel::Answer::success;
        });
    }
    ~AppEnd() { vek::MenuChannel::get().setAppHandler({}); }
    static void deliver()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QList<QPair<QString, vek::Json>> calls;
};

struct Seams {
    bool tray = true;
    bool textOnly = false;
    int quits = 0;
    QStringList badges;

    vekmora::ShellSeams make()
    {
        return vekmora::ShellSeams{
            [this] { return tray; },
            [this] { return textOnly; },
            [this] { ++quits; },
            [this](const QString &badge) { badges.append(badge); },
        };
    }
};

} // namespace nativekit
