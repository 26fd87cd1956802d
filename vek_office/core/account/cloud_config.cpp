#include "vek_office/core/account/cloud_config.h"

namespace vek {

namespace {

const CloudConfig *g_installedConfig = nullptr;

QString setting(const char *name, const char *built)
{
    const QString fromEnv = qEnvironmentVariable(name);
    return fromEnv.isEmpty() ? QString::fromUtf8(built) : fromEnv;
}

} // namespace

CloudConfig CloudConfig::fromBuild()
{
    CloudConfig c;
    c.apiKey = setting("VEK_CLOUD_API_KEY", VEK_BUILD_CLOUD_API_KEY);
    c.appId = setting("VEK_CLOUD_APP_ID", VEK_BUILD_CLOUD_APP_ID);
    c.projectId = setting("VEK_CLOUD_PROJECT_ID", VEK_BUILD_CLOUD_PROJECT_ID);
    c.authUrl = setting("VEK_CLOUD_AUTH_URL", VEK_BUILD_CLOUD_AUTH_URL);
    c.tokenUrl = setting("VEK_CLOUD_TOKEN_URL", VEK_BUILD_CLOUD_TOKEN_URL);
    c.databaseUrl = setting("VEK_CLOUD_DATABASE_URL", VEK_BUILD_CLOUD_DATABASE_URL);
    c.voiceTokenUrl = setting("VEK_CLOUD_VOICE_TOKEN_URL", VEK_BUILD_CLOUD_VOICE_TOKEN_URL);
    c.googleClientId = setting("VEK_GOOGLE_CLIENT_ID", VEK_BUILD_GOOGLE_CLIENT_ID);
    c.googleClientSecret = setting("VEK_GOOGLE_CLIENT_SECRET", VEK_BUILD_GOOGLE_CLIENT_SECRET);
    c.googleAuthUrl = setting("VEK_GOOGLE_AUTH_URL", VEK_BUILD_GOOGLE_AUTH_URL);
    c.googleTokenUrl = setting("VEK_GOOGLE_TOKEN_URL", VEK_BUILD_GOOGLE_TOKEN_URL);
    c.downloadSite = setting("VEK_DOWNLOAD_SITE", VEK_BUILD_DOWNLOAD_SITE);
    return c;
}

const CloudConfig &CloudConfig::get()
{
    if (g_installedConfig)
        return *g_installedConfig;
    static const CloudConfig built = fromBuild();
    return built;
}

void CloudConfig::install(const CloudConfig *config)
{
    g_installedConfig = config;
}

} // namespace vek
