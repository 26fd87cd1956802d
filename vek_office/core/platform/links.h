#pragma once

// Links that reach the app from outside: "vekmora:" links the desktop opens with this
// program, and the web form of a partner invitation.

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace vek {

// The partner code of an invitation link, normalised to six characters A-Z and 0-9:
//   vekmora://partner?c=<code>   (scheme "vekmora", host "partner")
//   <any>/p/<code>               (a path of exactly two segments, the first "p")
// Case is ignored and every other character dropped; anything else gives none.
std::optional<QString> partnerCode(const QUrl &uri);

// The platform's stream of incoming links. The program hands every link it receives to
// deliver() (the one it was started with, and those later starts pass on); the root
// screen listens to received(). Links that arrive while nobody listens wait and are
// handed to the first listener, so a link given at start is not lost.
class IncomingLinks final : public QObject {
    Q_OBJECT
public:
    static IncomingLinks &get();

    // Queues a link for the listener.
    void deliver(const QUrl &link);
    // Connects a listener and hands it the links that waited, in arrival order.
    // The connection ends with the receiver.
    QMetaObject::Connection listen(QObject *receiver, std::function<void(const QUrl &)> onLink);

Q_SIGNALS:
    void received(const QUrl &link);

private:
    using QObject::QObject;
    QList<QUrl> m_waiting;
};

} // namespace vek
