#include "vek_office/core/account/auth_error.h"

namespace vek {

AuthError::AuthError(Kind kind, QString code)
    : m_kind(kind)
    , m_code(std::move(code))
    , m_what(m_code.toUtf8())
{
}

} // namespace vek
