#include "vek_office/core/platform/apple_sign_in.h"

namespace vek {

namespace {

class NoAppleSignIn final : public AppleSignIn {
public:
    QCoro::Task<std::optional<AppleCredential>> credential(QStringList, QString) override
    {
        co_return std::nullopt;
    }
};

AppleSignIn *g_installed = nullptr;

} // namespace

AppleSignIn *AppleSignIn::get()
{
    if (g_installed)
        return g_installed;
    static NoAppleSignIn none;
    return &none;
}

void AppleSignIn::install(AppleSignIn *apple)
{
    g_installed = apple;
}

} // namespace vek
