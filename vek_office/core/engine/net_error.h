#pragma once

#include <QString>

#include <stdexcept>

namespace vek {

// The two failure kinds of the engine's back-ends besides the client's own refusals
// (VekApiError): callers tell them apart by type. Messages never carry a token, a
// channel or a full URL, since they end up on screen and in logs.

// A time limit ran out. The message is empty unless the limit has a text of its own
// (the relay's "облако не отвечает").
class TimeoutError : public std::runtime_error {
public:
    explicit TimeoutError(const QString &message = {});
    QString message() const { return QString::fromUtf8(what()); }
};

// Any other failure on the way: no connection, a relay failure ("облако 503",
// "облако закрыло поток"), a reply of the wrong shape.
class NetError : public std::runtime_error {
public:
    explicit NetError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace vek
