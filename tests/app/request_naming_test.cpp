/*
 * Checks how a job request becomes names on disk. Its paths are split into folder and file name
 * and classified by action and extension; folder, name and flags are then joined into the
 * archive's path or the extraction folder. Two smaller mappings follow, for thread priority and
 * for the web page to open. Most paths are written with '/' and passed through P, so one
 * expectation serves both separators.
 */
#include "app/request_naming.h"

#include <gtest/gtest.h>

#include "platform/paths.h"

// Paths in the native form: the separator of the build's system.
static std::string P(const std::string& path) {
    std::string native = path;
    for (char& c : native) {
        if (c == '/') c = kPathSeparator;
    }
    return native;
}

static JobRequest RequestFor(int action, std::vector<std::string> paths) {
    JobRequest request;
    request.action = action;
    request.paths = paths;
    // pathCount is a separate field, so it is set with paths to keep the two in step.
    request.pathCount = static_cast<int>(paths.size());
    return request;
}

TEST(RequestNaming, SourceFolderAndFileName) {
    EXPECT_EQ(SourceFolderOf(P("/data/in/a.txt")), P("/data/in"));
    EXPECT_EQ(FileNameOf(P("/data/in/a.txt")), "a.txt");
    EXPECT_EQ(SourceFolderOf("a.txt"), "");
    EXPECT_EQ(FileNameOf("a.txt"), "a.txt");
    EXPECT_EQ(FileNameOf(P("/data/in/")), "");
#ifdef _WIN32
    // A root keeps its separator, because "C:" alone means the current folder of that drive.
    EXPECT_EQ(SourceFolderOf("C:\\a.txt"), "C:\\");
    EXPECT_EQ(SourceFolderOf("\\a.txt"), "\\");
    EXPECT_EQ(SourceFolderOf("C:\\"), "C:\\");  // a drive root: empty source name
    EXPECT_EQ(FileNameOf("C:\\"), "");
#endif
}

TEST(RequestNaming, DoubleByteNamesAreSplitWhole) {
    // "表" (0x95 0x5C) ends in a byte that looks like a backslash.
    std::string name = "\x95\x5C.txt";
    // On Windows a plain byte search for the backslash would split inside the character and return
    // ".txt".
    EXPECT_EQ(FileNameOf(P("/in/") + name), name);
    EXPECT_EQ(ArchiveBaseNameFor(name, false), "\x95\x5C");
}

struct ClassifyCase {
    int action;
    std::vector<std::string> paths;
    RequestKind kind;
};

TEST(RequestNaming, ClassifiesByTheSinglePathsExtension) {
    // Archive extraction needs exactly one path whose whole extension matches, in upper or lower
    // case, and an action other than compress. An .exe is a candidate only with
    // kActionExtractSelf; the other cases fall back to compression.
    const ClassifyCase cases[] = {
        {kActionNone, {"pack.zrk"}, kRequestArchiveExtraction},
        {kActionNone, {"pack.ZrK"}, kRequestArchiveExtraction},
        {kActionExtract, {"pack.ZRK"}, kRequestArchiveExtraction},
        {kActionExtractSelf, {"pack.zrk"}, kRequestArchiveExtraction},
        {kActionCompress, {"pack.zrk"}, kRequestCompression},        // the menu's compress commands
        {kActionNone, {"pack.zrkx"}, kRequestCompression},
        {kActionNone, {"pack.zr"}, kRequestCompression},
        {kActionNone, {"zrk"}, kRequestCompression},
        {kActionNone, {"pack.zrk", "b.txt"}, kRequestCompression},   // several paths
        {kActionNone, {"setup.exe"}, kRequestCompression},           // an executable dropped
        {kActionExtractSelf, {"setup.EXE"}, kRequestSelfExtractCandidate},
        {kActionNone, {"dir.zrk/file"}, kRequestCompression},        // the dot is in a folder
        {kActionNone, {}, kRequestCompression},
    };
    for (const ClassifyCase& c : cases) {
        std::vector<std::string> paths;
        for (const std::string& p : c.paths) paths.push_back(P(p));
        EXPECT_EQ(ClassifyRequest(RequestFor(c.action, paths)), c.kind)
            << "action " << c.action << " first path " << (paths.empty() ? "" : paths[0]);
    }
}

TEST(RequestNaming, ArchiveBaseName) {
    // Only the last extension is cut, and with true the name stays whole.
    EXPECT_EQ(ArchiveBaseNameFor("report.final.doc", false), "report.final");
    EXPECT_EQ(ArchiveBaseNameFor("report.final.doc", true), "report.final.doc");
    EXPECT_EQ(ArchiveBaseNameFor("folder", false), "folder");
    EXPECT_EQ(ArchiveBaseNameFor("", false), "");
}

TEST(RequestNaming, CompressionOutputPath) {
    JobRequest request = RequestFor(kActionCompress, {P("/in/a.txt")});
    request.sourceFolder = P("/in");
    request.outputName = "a";
    EXPECT_EQ(CompressionOutputPath(request), P("/in/a.ZRK"));
    request.selfExtract = 1;
    EXPECT_EQ(CompressionOutputPath(request), P("/in/a.exe"));
    // The request is changed step by step, so selfExtract still gives .exe here while the folder
    // moves to outputPath.
    request.outputPathFlag = 1;
    request.outputPath = P("/out");
    EXPECT_EQ(CompressionOutputPath(request), P("/out/a.exe"));
}

TEST(RequestNaming, ExtractionOutputFolder) {
    JobRequest request = RequestFor(kActionExtract, {P("/d/pack.zrk")});
    request.sourceFolder = P("/d");
    // Here outputName is the archive's full path, not a bare name as in compression; its folder
    // and extension are dropped before the name is used for a folder.
    request.outputName = P("/d/pack.zrk");
    EXPECT_EQ(ExtractionOutputFolder(request), P("/d"));
    request.makeFolder = 1;
    EXPECT_EQ(ExtractionOutputFolder(request), P("/d/pack"));
    request.outputName = P("/d/setup.exe");
    EXPECT_EQ(ExtractionOutputFolder(request), P("/d/setup"));
    request.outputPathFlag = 1;
    request.outputPath = P("/elsewhere");
    EXPECT_EQ(ExtractionOutputFolder(request), P("/elsewhere/setup"));
}

TEST(RequestNaming, JobPriorityToThreadPriority) {
    EXPECT_EQ(ThreadPriorityForJob(0), 0);
    EXPECT_EQ(ThreadPriorityForJob(1), -1);
    EXPECT_EQ(ThreadPriorityForJob(2), -2);
    // Values the dialogs never write, found in the registry: normal.
    EXPECT_EQ(ThreadPriorityForJob(3), 0);
    // Simply negating the value would turn -1 into 1, a thread above normal priority.
    EXPECT_EQ(ThreadPriorityForJob(-1), 0);
    EXPECT_EQ(ThreadPriorityForJob(1000000), 0);
}

TEST(WebPage, OnlyWebAddressesReachTheShell) {
    EXPECT_EQ(WebPageToOpen("http://www.example.com/zirkonpack/"), "http://www.example.com/zirkonpack/");
    EXPECT_EQ(WebPageToOpen("https://example.org/x"), "https://example.org/x");
    // An empty string, a local path or another scheme gives the default page instead of a failure,
    // so the caller still has an address to open.
    EXPECT_EQ(WebPageToOpen(""), kDefaultWebPage);
    EXPECT_EQ(WebPageToOpen("C:\\Windows\\notepad.exe"), kDefaultWebPage);
    EXPECT_EQ(WebPageToOpen("file:///etc/passwd"), kDefaultWebPage);
    EXPECT_EQ(WebPageToOpen("HTTP:"), kDefaultWebPage);
}
