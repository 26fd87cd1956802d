#pragma once

#include <QString>

namespace vek {

// Addresses and keys of the app's cloud project: the sign-in service, the realtime
// database of the office link, the voice-token function and Google sign-in. They are
// settings of the build (see cloud_settings.cmake), overridden by environment variables
// of the same names; tests install their own pointing at fakes on 127.0.0.1.
struct CloudConfig {
    QString apiKey;
    QString appId;
    QString projectId;
    QString authUrl;
    QString tokenUrl;
    QString databaseUrl;
    QString voiceTokenUrl;
    QString googleClientId;
    QString googleClientSecret;
    QString googleAuthUrl;
    QString googleTokenUrl;
    QString downloadSite;

    // Whether the sign-in service can be reached at all.
    bool hasAuth() const { return !apiKey.isEmpty() && !authUrl.isEmpty() && !tokenUrl.isEmpty(); }
    bool hasGoogle() const { return !googleClientId.isEmpty() && !googleAuthUrl.isEmpty() && !googleTokenUrl.isEmpty(); }

    // The build's values with the environment's on top.
    static CloudConfig fromBuild();
    // The installed configuration, else fromBuild() read once.
    static const CloudConfig &get();
    // Installs a configuration for the rest of the run (tests); none returns to the build's.
    static void install(const CloudConfig *config);
};

} // namespace vek
