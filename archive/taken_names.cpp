/*
 * Decides whether a new entry's name can join those already taken, and words the reason when it
 * cannot. WhyNotJoining looks for equal stored bytes first and then hands over to WhyOutputsClash,
 * which asks the set for the running system and, if that one is content, the Windows set. Both are
 * const, so a name counts for later questions once Add has put it into the map and both sets.
 */
#include "archive/taken_names.h"

#include "platform/stored_names.h"

static std::string WhyClash(OutputNameSet::Clash clash, const std::string& other) {
    switch (clash) {
    case OutputNameSet::kNoClash:
        return std::string();
    case OutputNameSet::kClashSameFile:
        return "it would be unpacked to the same file as '" + other + "'";
    case OutputNameSet::kClashFolderIsFile:
        return "it would be unpacked as a file where '" + other + "' needs a folder";
    case OutputNameSet::kClashFileIsFolder:
        return "it needs a folder where '" + other + "' would be unpacked as a file";
    // Breaks out to the return below the switch, the one reason that names no other entry.
    case OutputNameSet::kClashInvalidName:
        break;
    }
    return "its name is not valid in code page " + std::to_string(GetArchiveCodePage());
}

std::string TakenNames::WhyNotJoining(const std::string& stored, bool folder, std::string* clashing,
                                      std::string* notice) const {
    auto earlier = labelOfStored_.find(stored);
    if (earlier != labelOfStored_.end()) {
        *clashing = earlier->second;
        return "it would be stored under the same name as '" + earlier->second + "'";
    }
    return WhyOutputsClash(stored, folder, clashing, notice);
}

std::string TakenNames::WhyOutputsClash(const std::string& stored, bool folder, std::string* clashing,
                                        std::string* notice) const {
    std::string other;
    const std::string clash = WhyClash(here_.Check(stored, folder, &other), other);
    if (!clash.empty()) {
        *clashing = other;
        return clash;
    }
    // Under the Windows rule here_ has already given this answer, so the second set is asked
    // elsewhere only. A hit fills the notice but still returns empty: the name may join.
    if (RunningSystemRule() != kRuleWindows && windows_.Check(stored, folder, &other) != OutputNameSet::kNoClash) {
        *notice = "on Windows only '" + other +
                  "' is unpacked: Windows does not tell names apart by case (nor by trailing dots and spaces)";
    }
    return std::string();
}

void TakenNames::Add(const std::string& stored, bool folder, const std::string& label) {
    labelOfStored_[stored] = label;
    here_.Add(stored, folder, label);
    windows_.Add(stored, folder, label);
}
