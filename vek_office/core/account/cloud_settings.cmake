# Addresses and keys of the app's cloud project. None of them lives in the code or the
# repository: give them when configuring (-DVEK_CLOUD_API_KEY=...) or, at run time, in
# environment variables of the same names, which win over the build's values.
# A build without them runs without an account: sign-in reports the service unavailable.

set(VEK_CLOUD_SETTINGS
  VEK_CLOUD_API_KEY          # web API key of the sign-in service
  VEK_CLOUD_APP_ID           # the app identifier in the cloud project
  VEK_CLOUD_PROJECT_ID       # the cloud project identifier
  VEK_CLOUD_AUTH_URL         # base address of the sign-in service's REST interface
  VEK_CLOUD_TOKEN_URL        # base address of the ID-token refresh service
  VEK_CLOUD_DATABASE_URL     # base address of the realtime database (office link, relay)
  VEK_CLOUD_VOICE_TOKEN_URL  # address of the voice-token cloud function
  VEK_GOOGLE_CLIENT_ID       # OAuth client for Google sign-in
  VEK_GOOGLE_CLIENT_SECRET   # that client's installed-app secret, when it has one
  VEK_GOOGLE_AUTH_URL        # Google's authorization endpoint
  VEK_GOOGLE_TOKEN_URL       # Google's token endpoint
  VEK_DOWNLOAD_SITE          # domain of the download site named in sign-in error texts
)
foreach(setting IN LISTS VEK_CLOUD_SETTINGS)
  set(${setting} "" CACHE STRING "Cloud setting ${setting} (see vek_office/core/account/cloud_settings.cmake)")
endforeach()

set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/cloud_config.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "VEK_BUILD_CLOUD_API_KEY=\"${VEK_CLOUD_API_KEY}\""
  "VEK_BUILD_CLOUD_APP_ID=\"${VEK_CLOUD_APP_ID}\""
  "VEK_BUILD_CLOUD_PROJECT_ID=\"${VEK_CLOUD_PROJECT_ID}\""
  "VEK_BUILD_CLOUD_AUTH_URL=\"${VEK_CLOUD_AUTH_URL}\""
  "VEK_BUILD_CLOUD_TOKEN_URL=\"${VEK_CLOUD_TOKEN_URL}\""
  "VEK_BUILD_CLOUD_DATABASE_URL=\"${VEK_CLOUD_DATABASE_URL}\""
  "VEK_BUILD_CLOUD_VOICE_TOKEN_URL=\"${VEK_CLOUD_VOICE_TOKEN_URL}\""
  "VEK_BUILD_GOOGLE_CLIENT_ID=\"${VEK_GOOGLE_CLIENT_ID}\""
  "VEK_BUILD_GOOGLE_CLIENT_SECRET=\"${VEK_GOOGLE_CLIENT_SECRET}\""
  "VEK_BUILD_GOOGLE_AUTH_URL=\"${VEK_GOOGLE_AUTH_URL}\""
  "VEK_BUILD_GOOGLE_TOKEN_URL=\"${VEK_GOOGLE_TOKEN_URL}\""
  "VEK_BUILD_DOWNLOAD_SITE=\"${VEK_DOWNLOAD_SITE}\"")
