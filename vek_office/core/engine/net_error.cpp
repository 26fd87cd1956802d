#include "vek_office/core/engine/net_error.h"

namespace vek {

TimeoutError::TimeoutError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

NetError::NetError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace vek
