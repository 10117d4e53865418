// The names of the entries an archive takes, as they are taken: byte for
// byte, as outputs under the rule of this system, and (where this system
// tells case apart) as outputs on Windows, whose losses are only warned
// about here. Packing asks it of every input; an update asks it of the new
// inputs against the old entries that stay.
#pragma once

#include <map>
#include <string>

#include "archive/output_names.h"

class TakenNames {
public:
    TakenNames() : here_(RunningSystemRule()), windows_(kRuleWindows) {}

    // Why `stored` cannot join the names taken so far, or empty when it can;
    // `clashing` receives the label of the name it meets (left alone when
    // it can join), `notice` a warning to give when it is stored.
    std::string WhyNotJoining(const std::string& stored, bool folder, std::string* clashing,
                              std::string* notice) const;
    // The same, for outputs alone: whether it would be unpacked where a
    // name taken so far is, whatever their stored bytes.
    std::string WhyOutputsClash(const std::string& stored, bool folder, std::string* clashing,
                                std::string* notice) const;
    // `label` names it in the reasons given for later names.
    void Add(const std::string& stored, bool folder, const std::string& label);

private:
    std::map<std::string, std::string> labelOfStored_;
    OutputNameSet here_;
    OutputNameSet windows_;
};
