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

AppleSignIn *g_installedApple = nullptr;

} // namespace

AppleSignIn *AppleSignIn::get()
{
    if (g_installedApple)
        return g_installedApple;
    static NoAppleSignIn none;
    return &none;
}

void AppleSignIn::install(AppleSignIn *apple)
{
    g_installedApple = apple;
}

} // namespace vek
