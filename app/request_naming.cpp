/*
 * Splits paths at their last separator or dot and builds a request's kind and output locations
 * from the pieces. ClassifyRequest goes through ExtensionOf and FileNameOf, so a dot in a folder
 * name never counts as an extension. The output functions read sourceFolder and outputName as they
 * stand, so both must be filled in before they are called.
 */
#include "app/request_naming.h"

#include "platform/path_syntax.h"
#include "platform/paths.h"

std::string SourceFolderOf(const std::string& path) {
    int separator = FindLastChar(path, kPathSeparator);
    if (separator < 0) return std::string();
    // The drive test below also covers an empty folder: for "\a.txt" the search gives -1, which
    // equals size 0 minus 1, so "\" is added.
    std::string folder = path.substr(0, static_cast<size_t>(separator));
#ifdef _WIN32
    // "C:" alone names the drive's current folder, not its root.
    if (FindLastChar(folder, ':') == static_cast<int>(folder.size()) - 1) folder += '\\';
#endif
    return folder;
}

std::string FileNameOf(const std::string& path) {
    int separator = FindLastChar(path, kPathSeparator);
    return separator < 0 ? path : path.substr(static_cast<size_t>(separator) + 1);
}

std::string ExtensionOf(const std::string& path) {
    std::string name = FileNameOf(path);
    int dot = FindLastChar(name, '.');
    return dot < 0 ? std::string() : name.substr(static_cast<size_t>(dot) + 1);
}

static std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

RequestKind ClassifyRequest(const JobRequest& request) {
    // Testing for an empty list here is what makes paths[0] valid below. An explicit compress
    // action wins over the extension, so a single ".zrk" can itself be compressed.
    if (request.pathCount != 1 || request.paths.empty() || request.action == kActionCompress) {
        return kRequestCompression;
    }
    std::string extension = ExtensionOf(request.paths[0]);
    if (extension.size() != 3) return kRequestCompression;
    // Works on bytes, which is enough here because the result is only compared with ASCII names
    // and then dropped.
    extension = UpperAscii(extension);
    if (extension == "ZRK") return kRequestArchiveExtraction;
    if (extension == "EXE" && request.action == kActionExtractSelf) return kRequestSelfExtractCandidate;
    return kRequestCompression;
}

std::string ArchiveBaseNameFor(const std::string& sourceName, bool keepExtension) {
    if (keepExtension) return sourceName;
    // Only the last dot cuts: "a.tar.gz" gives "a.tar".
    int dot = FindLastChar(sourceName, '.');
    return dot < 0 ? sourceName : sourceName.substr(0, static_cast<size_t>(dot));
}

std::string CompressionOutputFolder(const JobRequest& request) {
    return request.outputPathFlag ? request.outputPath : request.sourceFolder;
}

std::string CompressionOutputPath(const JobRequest& request) {
    return JoinPath(CompressionOutputFolder(request), request.outputName) +
           (request.selfExtract ? ".exe" : ".ZRK");
}

std::string ExtractionOutputFolder(const JobRequest& request) {
    std::string folder = request.outputPathFlag ? request.outputPath : request.sourceFolder;
    if (!request.makeFolder) return folder;
    // outputName may be a full path, hence FileNameOf: "C:\in\a.zrk" adds the folder "a".
    return JoinPath(folder, ArchiveBaseNameFor(FileNameOf(request.outputName), false));
}

int ThreadPriorityForJob(int priority) {
    switch (priority) {
    case 1: return -1;  // below normal
    case 2: return -2;  // lowest
    default: return 0;  // normal, also for values the dialogs never produce
    }
}

const char kDefaultWebPage[] = "http://www.example.com/zirkonpack/";

std::string WebPageToOpen(const std::string& storedAddress) {
    // compare clamps its count to the string's length, so a short or empty address just fails to
    // match. The match is case-sensitive.
    bool web = storedAddress.compare(0, 7, "http://") == 0 || storedAddress.compare(0, 8, "https://") == 0;
    return web ? storedAddress : std::string(kDefaultWebPage);
}
