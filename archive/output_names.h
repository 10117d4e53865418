// When two stored names land on one path. A name is unpacked to the text
// its bytes stand for in the code page, so names whose bytes differ but
// whose text is the same (code page 932 has two codes for some characters)
// are one file on every system. Windows, in addition, does not tell
// letters apart by case and drops trailing dots and spaces from every name,
// so there "Notes.txt", "NOTES.TXT" and "notes.txt." are one file as well.
//
// The writer's check of its inputs, the update merge and the extractor all
// ask this one rule.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

enum NameRule {
    kRuleSameText,  // POSIX file systems: names that decode to the same text
    kRuleWindows,   // the same text after Windows' case folding and trimming
};

// The rule of the file system this build unpacks to.
NameRule RunningSystemRule();

// The form of a stored name under which names meet `rule`: every component
// decoded (and on Windows folded and trimmed), joined by "\". Empty when
// the name's bytes are not valid in the code page.
std::string OutputKey(const std::string& stored, NameRule rule);

// A set of outputs (files and folders) that must never land on one path:
// a file and another file of one key, or a file where another output needs
// a folder. Each output is named by the caller's label for messages.
class OutputNameSet {
public:
    explicit OutputNameSet(NameRule rule) : rule_(rule) {}

    enum Clash {
        kNoClash,
        kClashSameFile,      // a file of this key is there already
        kClashFolderIsFile,  // this is a file, and a folder of its key is there
        kClashFileIsFolder,  // one of this output's folders is a file there
        kClashInvalidName,   // the name is not valid in the code page
    };
    // Whether `stored` (a folder when `folder`) clashes with what is in the
    // set; *other receives the label of the output it clashes with.
    Clash Check(const std::string& stored, bool folder, std::string* other) const;
    // Adds `stored`, with every folder it lies in, to the set.
    void Add(const std::string& stored, bool folder, const std::string& label);

private:
    struct Output {
        bool folder = false;
        std::string label;
    };
    const std::string& KeyOf(const std::string& stored) const;
    Output& OutputOf(std::string_view key);

    NameRule rule_;
    std::map<std::string, Output, std::less<>> outputs_;
    // The last name keyed and its key (a set is used by one thread).
    mutable bool lastKeyed_ = false;
    mutable std::string lastStored_;
    mutable std::string lastKey_;
};
