#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "settings/settings_model.h"
#include "tests/settings/fake_settings_store.h"

namespace {

std::vector<std::string> Names(std::initializer_list<const char*> names) {
    return std::vector<std::string>(names.begin(), names.end());
}

// Flags run from 0 to 6 but data only from 1 to 5, twelve names in all: data 0 and 6 have no
// stored value. All flags come before the first data.
std::vector<std::string> SelfExtractNames() {
    std::vector<std::string> names;
    for (int i = 0; i <= 6; ++i) names.push_back("SelfExtractOptionFlag" + std::to_string(i));
    for (int i = 1; i <= 5; ++i) names.push_back("SelfExtractOptionData" + std::to_string(i));
    return names;
}

// Takes the first list by value and returns it extended, so calls can be nested and the caller's
// own list stays as it was.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The environment flags by the names of their stored values, in the stored
// order.
std::vector<std::pair<std::string, int>> FlagsOf(const EnvironmentSettings& e) {
    return {{"SendTo", e.SendTo},       {"SetupArc", e.SetupArc},   {"SetupExt", e.SetupExt},
            {"EndArcMB", e.EndArcMB},   {"EndExtMB", e.EndExtMB},   {"AutoClose", e.AutoClose},
            {"TaskTray", e.TaskTray},   {"Minimize", e.Minimize},   {"Animation", e.Animation},
            {"Priority", e.Priority}};
}

class SettingsModelTest : public ::testing::Test {
protected:
    void Load() {
        // The reset has to come first: it would wipe the values just read, and without it
        // extract.level, which has no stored name, would keep its earlier value.
        ResetSettingsRecords(compress, extract);
        ReadStoredSettings(store, environment, compress, extract);
    }

    FakeSettingsStore store;
    EnvironmentSettings environment;
    JobRequest compress;
    JobRequest extract;
};

TEST_F(SettingsModelTest, FirstRunTakesEveryDefault) {
    Load();
    const std::vector<std::pair<std::string, int>> defaults = {
        {"SendTo", 0},    {"SetupArc", 1}, {"SetupExt", 1}, {"EndArcMB", 1},  {"EndExtMB", 1},
        {"AutoClose", 0}, {"TaskTray", 0}, {"Minimize", 0}, {"Animation", 0}, {"Priority", 0}};
    EXPECT_EQ(FlagsOf(environment), defaults);
    EXPECT_EQ(compress.level, 1);
    EXPECT_EQ(compress.cryptoType, kCryptoNone);
    EXPECT_EQ(compress.password, "");
    EXPECT_EQ(extract.level, 1);
    EXPECT_EQ(extract.makeFolder, 0);
}

TEST_F(SettingsModelTest, ReadsInTheStoredOrder) {
    Load();
    // One list covers numbers, strings and passwords alike, so the order is checked across the
    // kinds. The compress group, with its self-extract values, is read before the extract group.
    std::vector<std::string> expected = Names({"SendTo", "SetupArc", "SetupExt", "EndArcMB", "EndExtMB",
                                               "AutoClose", "TaskTray", "Minimize", "Animation", "Priority",
                                               "ArchiveLevel", "SelfExtractFlag", "SelfExtractOption",
                                               "ArcCryptoType", "ArcSpell", "ArcSpellFilePath",
                                               "ArcOutputPathFlag", "ArcOutputPath", "ArcFileExtension"});
    expected = Concat(expected, SelfExtractNames());
    expected = Concat(expected, Names({"ExtCryptoType", "ExtSpell", "ExtSpellFilePath", "ExtOutputPathFlag",
                                       "ExtOutputPath", "ExtMakeFolder"}));
    EXPECT_EQ(store.reads, expected);
}

TEST_F(SettingsModelTest, ResetClearsStoredFieldsAndKeepsTheOthers) {
    compress.level = 2;
    compress.password = "old";
    compress.keepExtension = 1;
    compress.outputPath = "C:\\out";
    // sourceName here and priority below belong to a single job and not to the stored defaults, so
    // the reset must leave them.
    compress.sourceName = "kept.txt";
    extract.makeFolder = 1;
    extract.cryptoType = kCryptoKeyFile;
    extract.priority = 2;
    ResetSettingsRecords(compress, extract);
    EXPECT_EQ(compress.level, 1);
    EXPECT_EQ(compress.password, "");
    EXPECT_EQ(compress.keepExtension, 0);
    EXPECT_EQ(compress.outputPath, "");
    EXPECT_EQ(compress.sourceName, "kept.txt");
    EXPECT_EQ(extract.makeFolder, 0);
    EXPECT_EQ(extract.cryptoType, kCryptoNone);
    EXPECT_EQ(extract.priority, 2);
}

TEST_F(SettingsModelTest, PriorityOutsideTheSliderRangeIsPassedOn) {
    // Put straight into the map, as if another program had written it; the load neither limits the
    // value nor falls back to 0.
    store.dwords["Priority"] = 7;
    Load();
    EXPECT_EQ(environment.Priority, 7);
}

// Path values hold at most 261 bytes with the terminator.
TEST_F(SettingsModelTest, PathValueLimit) {
    struct Case {
        size_t length;
        bool read;
    };
    // With the limit of 261, 260 + 1 fits and is read, while 261 + 1 = 262 is too long and reads
    // as empty, not as a shortened path.
    for (Case c : {Case{260, true}, Case{261, false}, Case{300, false}}) {
        // Each round replaces the value and loads over the last result, so the 261 case also shows
        // that the 260 characters of the round before do not stay.
        store.strings["ArcOutputPath"] = std::string(c.length, 'p');
        Load();
        EXPECT_EQ(compress.outputPath.size(), c.read ? c.length : 0u) << c.length;
    }
}

TEST_F(SettingsModelTest, SelfExtractTextsSurviveSaveAndLoad) {
    JobRequest saved;
    // With its terminator this text takes 8192 bytes, so the limit passed for the self-extract
    // texts must be at least that, far above the one for paths.
    saved.selfExtractData[3] = std::string(8191, 'x');
    saved.selfExtractData[1] = "title";
    // Entries 0 and 6 exist in the record but have no stored name, so they are lost on the way;
    // flag 6 has one and survives.
    saved.selfExtractData[0] = "never stored";
    saved.selfExtractData[6] = "never stored";
    saved.selfExtractFlags[6] = 1;
    WriteCompressValues(store, saved);
    Load();
    EXPECT_EQ(compress.selfExtractData[3], saved.selfExtractData[3]);
    EXPECT_EQ(compress.selfExtractData[1], "title");
    EXPECT_EQ(compress.selfExtractData[0], "");
    EXPECT_EQ(compress.selfExtractData[6], "");
    EXPECT_EQ(compress.selfExtractFlags[6], 1);
}

TEST_F(SettingsModelTest, SaveAndLoadRoundTripEveryGroup) {
    EnvironmentSettings savedEnvironment;
    savedEnvironment.SendTo = 1;
    savedEnvironment.SetupArc = 0;
    savedEnvironment.EndExtMB = 0;
    savedEnvironment.Animation = 1;
    savedEnvironment.Priority = 2;
    JobRequest savedCompress;
    savedCompress.level = 0;
    savedCompress.selfExtract = 1;
    savedCompress.cryptoType = kCryptoPassword;
    savedCompress.password = "secret";
    savedCompress.outputPathFlag = 1;
    savedCompress.outputPath = "C:\\archives";
    savedCompress.keepExtension = 1;
    JobRequest savedExtract;
    savedExtract.cryptoType = kCryptoKeyFile;
    savedExtract.keyFilePath = "C:\\key.bin";
    savedExtract.makeFolder = 1;
    savedExtract.level = 2;  // not stored: loads as 1
    WriteEnvironmentValues(store, savedEnvironment);
    WriteCompressValues(store, savedCompress);
    WriteExtractValues(store, savedExtract);
    Load();
    EXPECT_EQ(FlagsOf(environment), FlagsOf(savedEnvironment));
    EXPECT_EQ(compress.level, 0);
    EXPECT_EQ(compress.selfExtract, 1);
    EXPECT_EQ(compress.password, "secret");
    EXPECT_EQ(compress.outputPath, "C:\\archives");
    EXPECT_EQ(compress.keepExtension, 1);
    EXPECT_EQ(extract.keyFilePath, "C:\\key.bin");
    EXPECT_EQ(extract.makeFolder, 1);
    EXPECT_EQ(extract.level, 1);
}

TEST_F(SettingsModelTest, WritesEachGroupInItsOrderAndNothingElse) {
    WriteEnvironmentValues(store, environment);
    EXPECT_EQ(store.writes, Names({"SendTo", "SetupArc", "SetupExt", "EndArcMB", "EndExtMB", "AutoClose",
                                   "TaskTray", "Minimize", "Animation", "Priority"}));
    // Cleared between the groups so that each comparison sees the names of one save function
    // alone.
    store.writes.clear();
    WriteCompressValues(store, compress);
    EXPECT_EQ(store.writes,
              Concat(Names({"ArchiveLevel", "SelfExtractFlag", "SelfExtractOption", "ArcCryptoType", "ArcSpell",
                            "ArcSpellFilePath", "ArcOutputPathFlag", "ArcOutputPath", "ArcFileExtension"}),
                     SelfExtractNames()));
    store.writes.clear();
    WriteExtractValues(store, extract);
    EXPECT_EQ(store.writes, Names({"ExtCryptoType", "ExtSpell", "ExtSpellFilePath", "ExtOutputPathFlag",
                                   "ExtOutputPath", "ExtMakeFolder"}));
}

TEST_F(SettingsModelTest, PasswordsGoThroughTheProtectedPath) {
    JobRequest saved;
    saved.password = "secret";
    // The same record is saved as both groups, so one password has to turn up under both names.
    WriteCompressValues(store, saved);
    WriteExtractValues(store, saved);
    // count leaves the map alone, whereas the [] operator would add an empty entry for a missing
    // name.
    EXPECT_EQ(store.strings.count("ArcSpell"), 0u);
    EXPECT_EQ(store.strings.count("ExtSpell"), 0u);
    EXPECT_EQ(store.passwords["ArcSpell"], "secret");
    EXPECT_EQ(store.passwords["ExtSpell"], "secret");
}

}  // namespace
