/*
 * Function-local statics build each object on its first call and return the same one afterwards;
 * the accessors themselves take no lock.
 */
#include "settings/settings_state.h"

Lock& SettingsLock() {
    static Lock lock;
    return lock;
}

EnvironmentSettings& TheEnvironmentSettings() {
    static EnvironmentSettings environment;
    return environment;
}

JobRequest& TheCompressSettings() {
    static JobRequest compress;
    return compress;
}

JobRequest& TheExtractSettings() {
    static JobRequest extract;
    return extract;
}
