// The process-wide settings: the environment flags and the two default
// records, loaded once at start-up and guarded by the settings lock. Take the
// lock for every read or write of them and release it before any dialog,
// message box or job.
#pragma once

#include "settings/job_request.h"
#include "platform/lock.h"
#include "settings/settings_model.h"

Lock& SettingsLock();
EnvironmentSettings& TheEnvironmentSettings();
JobRequest& TheCompressSettings();
JobRequest& TheExtractSettings();
