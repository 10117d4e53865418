#include "platform/file_stream.h"

// The open for reading asks what the file is anyway (a folder opens on POSIX
// but is refused): the stream's own open is the probe.
bool FileOpensForReading(const std::string& name) {
    FileStream file;
    return file.Open(name, ModeRead) != 0;
}
