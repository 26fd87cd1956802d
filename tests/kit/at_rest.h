#pragma once

// Waiting for what a window shows to come to rest: its entrances and exits played to the
// end, and what they posted (layouts, repaints, deferred deletes) gone through.

#include "waits.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QObject>

#include <algorithm>

namespace vektest {

// Whether every animation under root that ends by itself has ended; an endless one (a
// spinner's turn) never does and is not counted.
inline bool animationsEnded(const QObject *root)
{
    const QList<QAbstractAnimation *> animations = root->findChildren<QAbstractAnimation *>();
    return std::none_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation *a) {
        return a->state() != QAbstractAnimation::Stopped && a->loopCount() >= 0;
    });
}

// Processes events until the animations under root have ended, then lets the events they
// posted go through; false when patience runs out first.
inline bool waitAtRest(const QObject *root, int timeoutMs = patienceMs)
{
    if (!waitFor([root] { return animationsEnded(root); }, timeoutMs))
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return true;
}

} // namespace vektest
