#include "platform/file_failure.h"

// One note per thread: the job thread and the request thread each report
// their own failures.
static thread_local FileFailure lastFailure = kFileFailureNone;

FileFailure LastFileFailure() { return lastFailure; }

void NoteFileFailure(FileFailure failure) { lastFailure = failure; }

void ClearFileFailure() { lastFailure = kFileFailureNone; }
