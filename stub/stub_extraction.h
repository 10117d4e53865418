// The stub's extraction: the key loop, the overwrite question and the
// extraction itself through the archive engine, with every message the user
// sees on the way. The windows and dialogs are behind StubDialogs, so the
// same flow runs under the real user interface and under tests.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/key_kind.h"

enum StubMessage : int {
    kStubMessageEncrypted,         // the archive is encrypted (notice)
    kStubMessageCrcError,          // a CRC did not match
    kStubMessageWrongKey,          // wrong key, or decryption failed
    kStubMessageWriteFailed,       // an output file could not be written
    kStubMessageKeyFileOpenFailed, // the chosen key file cannot be opened
    kStubMessageOpenFailed,        // the archive cannot be opened
    kStubMessageExtractFailed,     // the closing failure message
    kStubMessageEntryNotWritten,   // an entry could not be written (the rest goes on)
    kStubMessageUnsafeName,        // an entry's name would leave the folder (the rest goes on)
};

// The password dialog's state; it keeps the user's last choice between runs.
struct StubKeyChoice {
    int kind = kCryptoNone;  // CryptoType
    std::string password;
    std::string keyFilePath;
};

class StubDialogs {
public:
    virtual ~StubDialogs() {}
    // `file`: the file the message is about, shown on its second line
    // (empty: none).
    virtual void ShowMessage(StubMessage message, const std::string& file) = 0;
    // "Overwrite the existing files?"; true only for Yes.
    virtual bool AskOverwrite() = 0;
    // The password dialog over `choice`; false when the user cancels.
    virtual bool AskKey(StubKeyChoice* choice) = 0;
    // Redraws the progress bar at once.
    virtual void ShowProgress(uint64_t done, uint64_t total) = 0;
};

enum StubExtractionResult : int {
    kStubExtracted,  // every entry extracted
    kStubStopped,    // the user cancelled the password dialog or declined to overwrite
    kStubFailed,     // failed, or some files came out damaged; the failure message has been shown
};

// The stub's answer to an engine event; `hasMessage` tells whether the event
// is shown to the user first, as `message`.
int StubEventAnswer(uint32_t eventCode, bool* hasMessage, StubMessage* message);

// Extracts the archive that starts at `archiveStart` inside `archivePath`
// into `destination`.
StubExtractionResult RunStubExtraction(const std::string& archivePath, uint32_t archiveStart,
                                       const std::string& destination, StubDialogs& dialogs);
