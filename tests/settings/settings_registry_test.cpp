// The registry store, the password protection and the shell integration on
// the real registry and shell (under Wine in the cross build).
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "crypto/key_file.h"
#include "platform/paths.h"
#include "platform/win32/program_path.h"
#include "settings/settings_state.h"
#include "settings/win32/option_sections.h"
#include "platform/win32/password_protection.h"
#include "platform/win32/registry_key.h"
#include "settings/win32/settings_registry.h"
#include "settings/win32/shell_integration.h"
#include "platform/win32/shortcut.h"

namespace {

// Each case has its own key: CTest may run the cases side by side in one
// Wine prefix.
std::string TestKeyName() {
    // The running test's name makes the key unique, so this works only while a test is running.
    return std::string("Software\\ZirkonpackTests\\") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Deletes a key with everything below it, children first, because RegDeleteKeyA refuses a key that
// still has subkeys. A missing key is no error: the open fails, the delete fails and both are
// ignored.
void DeleteKeyTree(HKEY root, const std::string& subKey) {
    HKEY key;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        char name[256];
        for (;;) {
            // Set again in each pass, since RegEnumKeyExA replaces it with the length of the name
            // it found.
            DWORD length = sizeof(name);
            // Index 0 is right each time: deleting the first child moves the next one into its
            // place.
            if (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            DeleteKeyTree(key, name);
        }
        RegCloseKey(key);
    }
    RegDeleteKeyA(root, subKey.c_str());
}

// Reads a value with the system's own calls, so that type and bytes are seen as stored and not as
// RegistryKey presents them. Returns an empty vector when the key or value is missing or the data
// exceeds 64 KB.
std::vector<uint8_t> RawValue(const char* subKey, const char* name, DWORD* type) {
    std::vector<uint8_t> data(65536);
    DWORD size = static_cast<DWORD>(data.size());
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    LONG result = RegQueryValueExA(key, name, nullptr, type, data.data(), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return {};
    // Cuts the buffer to the size the call reported, which counts a stored string terminator too.
    data.resize(size);
    return data;
}

struct ShortcutContents {
    std::string target;
    std::string arguments;
    // Tells a link that could not be read from one whose arguments are empty.
    bool loaded = false;
};

// Loads a link file through the shell's COM objects and returns its target and arguments. On a
// failure at any step before the load succeeds, loaded stays false.
ShortcutContents ReadShortcut(const std::string& linkPath) {
    ShortcutContents contents;
    HRESULT initialised = CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                         reinterpret_cast<void**>(&link)) == S_OK) {
        IPersistFile* file = nullptr;
        if (link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK) {
            WCHAR widePath[MAX_PATH] = {0};
            // IPersistFile takes wide paths only; the length -1 converts up to and including the
            // terminator.
            MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, MAX_PATH);
            if (file->Load(widePath, STGM_READ) == S_OK) {
                char text[MAX_PATH] = {0};
                link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
                contents.target = text;
                // The buffer is used twice; clearing it keeps the target from passing as the
                // arguments if GetArguments writes nothing.
                text[0] = 0;
                link->GetArguments(text, MAX_PATH);
                contents.arguments = text;
                contents.loaded = true;
            }
            file->Release();
        }
        link->Release();
    }
    // S_FALSE, for a thread already initialised, counts as success and needs its own
    // CoUninitialize; a failed CoInitialize must not be paired with one. Both interfaces are
    // released by now, as they must be before COM shuts down.
    if (SUCCEEDED(initialised)) CoUninitialize();
    return contents;
}

// Looks for the text's bytes at any position. Empty data contains no text, so a false result
// proves something only if the value is known to exist.
bool Contains(const std::vector<uint8_t>& data, const std::string& text) {
    return std::search(data.begin(), data.end(), text.begin(), text.end()) != data.end();
}

class RegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        testKey = TestKeyName();
        kTestKey = testKey.c_str();
        // Removes what an aborted run may have left, otherwise the key would be opened instead of
        // created and the disposition check would fail.
        DeleteKeyTree(HKEY_CURRENT_USER, kTestKey);
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kTestKey), 1);
        EXPECT_EQ(key.disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    }
    void TearDown() override {
        // Closed first, because Windows keeps a deleted key around until its last handle is
        // closed.
        key.Close();
        DeleteKeyTree(HKEY_CURRENT_USER, kTestKey);
    }
    std::string testKey;
    // Points into testKey, which must therefore not change after SetUp.
    const char* kTestKey = nullptr;
    RegistryKey key;
};

TEST_F(RegistryKeyTest, DwordDefaultsOnMissingOrLargerData) {
    EXPECT_EQ(key.QueryDword("missing", 7u), 7u);
    EXPECT_EQ(key.QueryDword("missing"), 0u);
    ASSERT_EQ(key.SetDword("value", 0x12345678u), 1);
    EXPECT_EQ(key.QueryDword("value", 7u), 0x12345678u);
    const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight bytes do not fit a DWORD: the default 9 comes back, not the first four bytes.
    ASSERT_EQ(key.SetBinary("eight", eight, sizeof(eight)), 1);
    EXPECT_EQ(key.QueryDword("eight", 9u), 9u);
    // Four bytes of any type read as the integer.
    ASSERT_EQ(key.SetBinary("four", eight, 4), 1);
    // The bytes 1, 2, 3, 4 are read lowest first, which gives 0x04030201.
    EXPECT_EQ(key.QueryDword("four", 9u), 0x04030201u);
}

TEST_F(RegistryKeyTest, StringLimitCountsTheTerminator) {
    ASSERT_EQ(key.SetString("text", std::string(260, 'a')), 1);
    EXPECT_EQ(key.QueryString("text", 261).size(), 260u);
    // One byte short: 260 characters and the terminator need 261, so the fallback is returned and
    // not a cut text.
    EXPECT_EQ(key.QueryString("text", 260, "fallback"), "fallback");
    EXPECT_EQ(key.QueryString("missing", 261, "fallback"), "fallback");
    EXPECT_EQ(key.QueryString("missing", 261), "");
    DWORD type = 0;
    std::vector<uint8_t> raw = RawValue(kTestKey, "text", &type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw.size(), 261u);
}

TEST_F(RegistryKeyTest, BinaryAndDefaultValue) {
    const char data[] = "\x01\x00\x02";
    // Three bytes are passed, not the array's four, which leaves out the literal's terminator. The
    // zero in the middle must not end the value.
    ASSERT_EQ(key.SetBinary("bin", data, 3), 1);
    char read[8] = {0};
    EXPECT_EQ(key.QueryBinary("bin", read, sizeof(read)), 3u);
    EXPECT_EQ(read[2], 2);
    EXPECT_EQ(key.QueryBinary("missing", read, sizeof(read)), 0u);
    ASSERT_EQ(key.SetString("", "default text"), 1);
    EXPECT_EQ(key.QueryString("", 1024), "default text");
}

TEST_F(RegistryKeyTest, DeleteSubKey) {
    RegistryKey child;
    std::string childKey = std::string(kTestKey) + "\\child";
    ASSERT_EQ(child.Create(HKEY_CURRENT_USER, childKey.c_str()), 1);
    // DeleteSubKey takes root and path, so it works on the closed object; the second call returns
    // 0 because the key is gone.
    child.Close();
    EXPECT_EQ(child.DeleteSubKey(HKEY_CURRENT_USER, childKey.c_str()), 1);
    EXPECT_EQ(child.DeleteSubKey(HKEY_CURRENT_USER, childKey.c_str()), 0);
}

// Works on the fixture's own key, so a case can write through the store and look at the raw value,
// or plant a raw value and read it through the store.
class PasswordStoreTest : public RegistryKeyTest {
protected:
    RegistrySettingsStore Store() { return RegistrySettingsStore(key); }
};

TEST_F(PasswordStoreTest, NeverStoredInClear) {
    ASSERT_TRUE(PasswordProtectionAvailable());
    RegistrySettingsStore store(key);
    store.SetPassword("ArcSpell", "open sesame");
    DWORD type = 0;
    std::vector<uint8_t> raw = RawValue(kTestKey, "ArcSpell", &type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // A missing value would pass the next check as well, so the value must be shown to exist
    // first.
    EXPECT_FALSE(raw.empty());
    EXPECT_FALSE(Contains(raw, "open sesame"));
    EXPECT_EQ(store.QueryPassword("ArcSpell"), "open sesame");
}

TEST_F(PasswordStoreTest, PlainStringIsTakenAsThePassword) {
    // A REG_SZ value is returned as it stands, while the store's own passwords are REG_BINARY.
    ASSERT_EQ(key.SetString("ExtSpell", "typed by hand"), 1);
    RegistrySettingsStore store(key);
    EXPECT_EQ(store.QueryPassword("ExtSpell"), "typed by hand");
}

TEST_F(PasswordStoreTest, UnreadableValuesLoadAsEmpty) {
    RegistrySettingsStore store(key);
    EXPECT_EQ(store.QueryPassword("missing"), "");
    const uint8_t garbage[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Has the right type but was not produced by the protection, so it cannot be opened; the DWORD
    // below has a type that no password uses.
    ASSERT_EQ(key.SetBinary("ArcSpell", garbage, sizeof(garbage)), 1);
    EXPECT_EQ(store.QueryPassword("ArcSpell"), "");
    ASSERT_EQ(key.SetDword("ExtSpell", 5), 1);
    EXPECT_EQ(store.QueryPassword("ExtSpell"), "");
}

TEST_F(PasswordStoreTest, AtMost1023CharactersComeBack) {
    RegistrySettingsStore store(key);
    store.SetPassword("ArcSpell", std::string(1023, 'k'));
    EXPECT_EQ(store.QueryPassword("ArcSpell").size(), 1023u);
    // Replaces the value of 1023 characters. One character too many makes the whole password read
    // as empty, not cut to 1023, and the same limit holds for a plain string.
    store.SetPassword("ArcSpell", std::string(1024, 'k'));
    EXPECT_EQ(store.QueryPassword("ArcSpell"), "");
    ASSERT_EQ(key.SetString("ExtSpell", std::string(1024, 'k')), 1);
    EXPECT_EQ(store.QueryPassword("ExtSpell"), "");
}

// Cases that share the program's own key, the classes root and the SendTo
// folder take turns, also across the processes CTest runs side by side.
class SharedStateTurn {
public:
    // FALSE means not owned on creation: the name may already exist in another process, so
    // ownership comes from the wait alone. That wait also returns, with ownership, if the last
    // owner died without releasing.
    SharedStateTurn() : mutex(CreateMutexA(nullptr, FALSE, "ZirkonpackSettingsRegistryTests")) {
        if (mutex != nullptr) WaitForSingleObject(mutex, INFINITE);
    }
    // Must run on the thread that waited, as a Windows mutex can be released only by its owner.
    // Without a handle there was no wait and nothing is released.
    ~SharedStateTurn() {
        if (mutex == nullptr) return;
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }

private:
    HANDLE mutex;
};

// LoadSettings and the save functions on the program's own key.
class SettingsRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the first shared key is touched and given back at the very end of TearDown,
        // so another process cannot see or change the state in between.
        turn.reset(new SharedStateTurn());
        DeleteKeyTree(HKEY_CURRENT_USER, kSettingsSubKey);
        DeleteKeyTree(HKEY_CLASSES_ROOT, "Zirkonpack");
        DeleteKeyTree(HKEY_CLASSES_ROOT, ".zrk");
        std::string folder = SendToFolder();
        ASSERT_FALSE(folder.empty());
        // A profile may have no SendTo folder yet, and a shortcut cannot be saved into a missing
        // one.
        CreateDirectoryChain(folder);
        link = JoinPath(folder, "ZRK.lnk");
        DeleteFileA(link.c_str());
    }
    void TearDown() override {
        // The link goes while the turn is still held. The registry keys stay and are cleared by
        // the next SetUp.
        DeleteFileA(link.c_str());
        turn.reset();
    }

    // Returns a copy taken under the lock. Cases change the copy and hand it back with
    // SetEnvironment, so a load in between is overwritten by the older values.
    EnvironmentSettings Environment() {
        LockGuard guard(SettingsLock());
        return TheEnvironmentSettings();
    }
    void SetEnvironment(const EnvironmentSettings& environment) {
        LockGuard guard(SettingsLock());
        TheEnvironmentSettings() = environment;
    }
    // Returns marker texts for a key that cannot be opened and for a value that is not there.
    // Create makes a missing key, so asking about one brings it into being.
    std::string ClassDefault(const char* subKey) {
        RegistryKey key;
        if (!key.Create(HKEY_CLASSES_ROOT, subKey)) return "<no key>";
        std::string value = key.QueryString("", 1024, "<missing>");
        key.Close();
        return value;
    }

    std::string link;
    std::unique_ptr<SharedStateTurn> turn;
};

TEST_F(SettingsRegistryTest, FirstRunRegistersTheTypeAndTakesDefaults) {
    LoadSettings();
    EnvironmentSettings environment = Environment();
    EXPECT_EQ(environment.Associate, 0);
    EXPECT_EQ(environment.SetupArc, 1);
    EXPECT_EQ(environment.EndExtMB, 1);
    EXPECT_EQ(environment.SendTo, 0);
    EXPECT_EQ(TheCompressSettings().level, 1);
    EXPECT_EQ(ClassDefault("Zirkonpack"), "Archive file");
    EXPECT_EQ(ClassDefault("Zirkonpack\\shell"), "open");
    EXPECT_EQ(ClassDefault("Zirkonpack\\shell\\open\\command"), OpenCommandLine(ProgramPath()));
    EXPECT_EQ(ClassDefault("Zirkonpack\\DefaultIcon"), ProgramPath() + ",0");
    // The extension key exists, empty, until the association is saved.
    EXPECT_EQ(ClassDefault(".zrk"), "<missing>");
    EXPECT_FALSE(PathExists(link));
    // The key is created on a first run.
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsSubKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(SettingsRegistryTest, OpenCommandQuotesPathAndArgument) {
    EXPECT_EQ(OpenCommandLine("C:\\Program Files\\Zirkonpack.exe"),
              "\"C:\\Program Files\\Zirkonpack.exe\" \"%1\"");
}

TEST_F(SettingsRegistryTest, ChosenIconIsLeftAlone) {
    RegistryKey icon;
    ASSERT_EQ(icon.Create(HKEY_CLASSES_ROOT, "Zirkonpack\\DefaultIcon"), 1);
    icon.SetString("", "C:\\icons\\mine.ico");
    // Both keys are closed before LoadSettings works on them. The icon differs from the program's
    // own and is kept, while the command with the old path is rewritten.
    icon.Close();
    RegistryKey command;
    ASSERT_EQ(command.Create(HKEY_CLASSES_ROOT, "Zirkonpack\\shell\\open\\command"), 1);
    command.SetString("", "\"C:\\old place\\Zirkonpack.exe\" \"%1\"");
    command.Close();
    LoadSettings();
    EXPECT_EQ(ClassDefault("Zirkonpack\\DefaultIcon"), "C:\\icons\\mine.ico");
    EXPECT_EQ(ClassDefault("Zirkonpack\\shell\\open\\command"), OpenCommandLine(ProgramPath()));
}

TEST_F(SettingsRegistryTest, AssociationFollowsTheSavedSetting) {
    LoadSettings();
    EnvironmentSettings environment = Environment();
    environment.Associate = 1;
    SetEnvironment(environment);
    SaveEnvironmentSettings();
    EXPECT_EQ(ClassDefault(".zrk"), "Zirkonpack");
    // The association has to be found again from what the save left in the registry.
    LoadSettings();
    EXPECT_EQ(Environment().Associate, 1);

    environment.Associate = 0;
    SetEnvironment(environment);
    SaveEnvironmentSettings();
    HKEY key;
    // Opened directly, because ClassDefault would create the missing key and hide whether it had
    // been removed.
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".zrk", 0, KEY_READ, &key), ERROR_SUCCESS);
    LoadSettings();
    EXPECT_EQ(Environment().Associate, 0);
}

TEST_F(SettingsRegistryTest, AssociationEndsEvenWhenTheShellAddedSubKeys) {
    LoadSettings();
    EnvironmentSettings environment = Environment();
    environment.Associate = 1;
    SetEnvironment(environment);
    SaveEnvironmentSettings();
    RegistryKey added;
    // Gives .zrk a subkey, so the key cannot be removed with a plain RegDeleteKeyA call.
    ASSERT_EQ(added.Create(HKEY_CLASSES_ROOT, ".zrk\\OpenWithProgids"), 1);
    added.Close();

    environment.Associate = 0;
    SetEnvironment(environment);
    SaveEnvironmentSettings();
    // Passes whether the key is gone or has merely lost its link to Zirkonpack; either one ends
    // the association.
    EXPECT_NE(ClassDefault(".zrk"), "Zirkonpack");
    LoadSettings();
    EXPECT_EQ(Environment().Associate, 0);
    DeleteKeyTree(HKEY_CLASSES_ROOT, ".zrk");
}

TEST_F(SettingsRegistryTest, SendToShortcutIsMadeAndRemovedOnSaveOnly) {
    // A neighbour in the same folder, checked at the end to show that removing the shortcut
    // touches nothing else.
    std::string other = JoinPath(SendToFolder(), "Other.txt");
    HANDLE file = CreateFileA(other.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    RegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kSettingsSubKey), 1);
    // Written straight to the registry, so that LoadSettings meets SendTo = 1 without a save that
    // would have made the link.
    key.SetDword("SendTo", 1);
    key.Close();
    LoadSettings();
    EXPECT_EQ(Environment().SendTo, 1);
    EXPECT_FALSE(PathExists(link)) << "loading never creates the shortcut";

    SaveEnvironmentSettings();
    EXPECT_TRUE(PathExists(link));
    ShortcutContents contents = ReadShortcut(link);
    ASSERT_TRUE(contents.loaded);
    EXPECT_EQ(contents.target, ProgramPath());
    EXPECT_EQ(contents.arguments, "");

    // A link left by an old location of the program is rebuilt.
    ASSERT_EQ(CreateShortcut(link, "C:\\old place\\Zirkonpack.exe", "", "", 0), 1);
    // The link already exists, so a save that checked just for its presence would leave the old
    // target.
    SaveEnvironmentSettings();
    EXPECT_EQ(ReadShortcut(link).target, ProgramPath());

    EnvironmentSettings environment = Environment();
    environment.SendTo = 0;
    SetEnvironment(environment);
    SaveEnvironmentSettings();
    EXPECT_FALSE(PathExists(link));
    EXPECT_TRUE(PathExists(other));
    DeleteFileA(other.c_str());
}

TEST_F(SettingsRegistryTest, EnvironmentValuesAreWrittenAsDwords) {
    LoadSettings();
    EnvironmentSettings environment = Environment();
    environment.Priority = 2;
    environment.TaskTray = 1;
    environment.SetupExt = 0;
    SetEnvironment(environment);
    SaveEnvironmentSettings();
    RegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kSettingsSubKey), 1);
    // QueryDword accepts four bytes of any type, so the type needs its own check. The default 9
    // below differs from the expected values, which makes a missing value fail.
    EXPECT_EQ(key.QueryType("Priority"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(key.QueryDword("Priority", 9), 2u);
    EXPECT_EQ(key.QueryDword("TaskTray", 9), 1u);
    EXPECT_EQ(key.QueryDword("SetupExt", 9), 0u);
    key.Close();
}

TEST_F(SettingsRegistryTest, DefaultRecordsRoundTripWithSealedPasswords) {
    LoadSettings();
    {
        // Held over the edits of both live records, so that no other holder of the lock sees them
        // half changed; the block ends before the saves.
        LockGuard guard(SettingsLock());
        JobRequest& compress = TheCompressSettings();
        compress.level = 2;
        compress.cryptoType = kCryptoPassword;
        compress.password = "arc secret";
        compress.outputPath = "C:\\out";
        compress.selfExtractData[3] = std::string(8191, 'd');
        compress.selfExtractFlags[2] = 1;
        JobRequest& extract = TheExtractSettings();
        extract.password = "ext secret";
        extract.makeFolder = 1;
        extract.keyFilePath = "C:\\key.bin";
    }
    SaveCompressSettings();
    SaveExtractSettings();
    DWORD type = 0;
    EXPECT_FALSE(Contains(RawValue(kSettingsSubKey, "ArcSpell", &type), "arc secret"));
    EXPECT_FALSE(Contains(RawValue(kSettingsSubKey, "ExtSpell", &type), "ext secret"));

    {
        LockGuard guard(SettingsLock());
        // Blank records make sure that what is found after the load came from the registry and not
        // from memory.
        TheCompressSettings() = JobRequest();
        TheExtractSettings() = JobRequest();
    }
    LoadSettings();
    LockGuard guard(SettingsLock());
    EXPECT_EQ(TheCompressSettings().level, 2);
    // The protected password comes back whole, which also shows that the values searched above
    // were really written.
    EXPECT_EQ(TheCompressSettings().password, "arc secret");
    EXPECT_EQ(TheCompressSettings().outputPath, "C:\\out");
    EXPECT_EQ(TheCompressSettings().selfExtractData[3].size(), 8191u);
    EXPECT_EQ(TheCompressSettings().selfExtractFlags[2], 1);
    EXPECT_EQ(TheExtractSettings().password, "ext secret");
    EXPECT_EQ(TheExtractSettings().makeFolder, 1);
    EXPECT_EQ(TheExtractSettings().keyFilePath, "C:\\key.bin");
}

TEST(KeyFileCheckTest, OnlyPlainExistingFilesAreAccepted) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    std::string plain = JoinPath(folder, "zrk key check.bin");
    std::string temporary = JoinPath(folder, "zrk key check.tmp");
    for (const std::string& path : {plain, temporary}) {
        // Creates the files without writing to them, so a key file of zero bytes counts as
        // acceptable.
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    EXPECT_TRUE(IsAcceptableKeyFile(plain));
    EXPECT_FALSE(IsAcceptableKeyFile(JoinPath(folder, "zrk no such key")));
    EXPECT_FALSE(IsAcceptableKeyFile(""));
    std::string subFolder = JoinPath(folder, "zrk key folder");
    CreateDirectoryA(subFolder.c_str(), nullptr);
    EXPECT_FALSE(IsAcceptableKeyFile(subFolder));
    RemoveDirectoryA(subFolder.c_str());
    // Wine's file systems do not keep the temporary attribute; Windows does.
    SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_TEMPORARY);
    // Reads the attribute back and skips the check where it was not kept, since the file is then
    // as plain as the first one.
    if ((GetFileAttributesA(temporary.c_str()) & FILE_ATTRIBUTE_TEMPORARY) != 0) {
        EXPECT_FALSE(IsAcceptableKeyFile(temporary));
    }
    DeleteFileA(plain.c_str());
    DeleteFileA(temporary.c_str());
}

TEST(ShortcutTest, CreatesALinkFile) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    std::string link = JoinPath(folder, "zrk shortcut test.lnk");
    // A link from an earlier run would satisfy PathExists even if nothing were created.
    DeleteFileA(link.c_str());
    EXPECT_EQ(CreateShortcut(link, ProgramPath(), "--x", "C:\\", 0), 1);
    EXPECT_TRUE(PathExists(link));
    EXPECT_EQ(ReadShortcut(link).arguments, "--x");
    DeleteFileA(link.c_str());
    // The target folder does not exist, so the link cannot be saved and the result is 0.
    EXPECT_EQ(CreateShortcut("Q:\\no such drive\\x.lnk", ProgramPath(), "", "", 0), 0);
}

}  // namespace
