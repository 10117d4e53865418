#include "platform/path_syntax.h"

#include "platform/paths.h"

std::string JoinWindowsPath(const std::string& folder, const std::string& name) {
    int length = static_cast<int>(folder.size());
    bool endsInSeparator = length == 0 || length == FindLastChar(folder, '\\') + 1 ||
                           length == FindLastChar(folder, ':') + 1;
    return endsInSeparator ? folder + name : folder + "\\" + name;
}

std::string MakeWindowsFullPath(const std::string& path, const std::string& baseFolder) {
    bool isNetworkPath = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
    if (isNetworkPath || FindLastChar(path, ':') >= 0) return path;
    if (!path.empty() && path[0] == '\\') {
        int colon = FindLastChar(baseFolder, ':');
        return baseFolder.substr(0, static_cast<size_t>(colon + 1)) + path;
    }
    return JoinWindowsPath(baseFolder, path);
}

std::string JoinPosixPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string MakePosixFullPath(const std::string& path, const std::string& baseFolder) {
    if (!path.empty() && path[0] == '/') return path;
    return JoinPosixPath(baseFolder, path);
}
