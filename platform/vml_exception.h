// The one exception type of the library layer. Inside the block codec and the
// archive engine failures unwind as VmlException to the operation's top.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// Error family 0: the library layer.
enum VmlErrorCode : uint32_t {
    VMLERR_HWND = 1,
    VMLERR_FILE = 2,
    VMLERR_NOMEMORY = 3,
    VMLERR_UNKNOWN_EXCEPTION = 4,
    kVmlReadFailure = 5,   // a short read, or corrupt data read from an archive
    kVmlWriteFailure = 6,  // a write took fewer bytes than offered
    kVmlCancelled = 7,     // the engine's owner asked it to stop
};

class VmlException {
public:
    explicit VmlException(uint32_t code) : kind_(0), code_(code) {}
    VmlException(uint32_t kind, uint32_t code, std::string message)
        : kind_(kind), code_(code), message_(std::move(message)) {}

    uint32_t Kind() const { return kind_; }
    uint32_t Code() const { return code_; }
    const std::string& Message() const { return message_; }

private:
    uint32_t kind_;
    uint32_t code_;
    std::string message_;
};

// Raised by the block-sorting transform when its work limit is reached; only
// the block codec catches it (it perturbs the block and sorts again).
class VmlZRKAddNoise : public VmlException {
public:
    VmlZRKAddNoise() : VmlException(0, 0, std::string()) {}
};
