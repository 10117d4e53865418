/*
 * Ends the process through _exit, so atexit handlers and stdio flushing are skipped.
 */
#include "platform/process_end.h"

#include <unistd.h>

void EndProcessAtOnce(int exitCode) { _exit(exitCode); }
