// Names between the POSIX file system (UTF-8, "/") and the archive (the
// archive code page, "\"). The walk already joins names with "\", so only the
// stored-to-native direction turns separators, and it does so after the
// conversion: in the stored bytes 0x5C may be the second byte of a
// double-byte character, in UTF-8 it is always a backslash.
#include "platform/stored_names.h"

#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <string>

static const unsigned kUtf8CodePage = 65001;

static std::string CodePageName(unsigned codePage) { return "CP" + std::to_string(codePage); }

// Converts all of input or fails; one conversion descriptor per call, so any
// thread may convert at any time. With exact set, a character that iconv
// could only convert irreversibly (an approximation) fails the conversion.
static bool ConvertAll(const std::string& input, const std::string& from, const std::string& to,
                       bool exact, std::string* output) {
    iconv_t converter = iconv_open(to.c_str(), from.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::string result;
    char chunk[256];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    bool ok = true;
    for (;;) {
        char* out = chunk;
        size_t outLeft = sizeof(chunk);
        // Once the input is used up, a call without input flushes any final
        // shift sequence.
        bool flushing = inLeft == 0;
        size_t status = flushing ? iconv(converter, nullptr, nullptr, &out, &outLeft)
                                 : iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(chunk, sizeof(chunk) - outLeft);
        if (status == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;  // chunk full: go on with the next one
            ok = false;                    // EILSEQ, EINVAL: not convertible
            break;
        }
        if (exact && status > 0) {
            ok = false;
            break;
        }
        if (flushing) break;
    }
    iconv_close(converter);
    if (ok) *output = result;
    return ok;
}

// The conversion into the code page is kept only when converting back gives
// the original bytes: iconv does not count one-way mappings as irreversible
// (the wave dash U+301C and the full-width tilde U+FF5E both become 81 60;
// the yen sign U+00A5 becomes 5C, a separator), and such a name would come
// back as a different name.
static bool ConvertExactly(const std::string& input, unsigned codePage, std::string* output) {
    std::string converted;
    std::string back;
    if (!ConvertAll(input, "UTF-8", CodePageName(codePage), true, &converted) ||
        !ConvertAll(converted, CodePageName(codePage), "UTF-8", true, &back) || back != input) {
        return false;
    }
    *output = converted;
    return true;
}

static bool HoldsZeroByte(const std::string& name) { return name.find('\0') != std::string::npos; }

static bool IsAscii(const std::string& name) {
    for (char c : name) {
        if (static_cast<uint8_t>(c) >= 0x80) return false;
    }
    return true;
}

// Whether iconv gives each ASCII character (1 to 127) its own byte in the
// code page, both ways, and its own code point: then a name of ASCII bytes
// alone (most names) is its own conversion and needs no converter. Asked
// of iconv once per thread and code page; a code page iconv does not know,
// or one that spells ASCII otherwise, is always converted.
static bool KeepsAscii(unsigned codePage) {
    struct Answer {
        bool known = false;
        unsigned codePage = 0;
        bool keeps = false;
    };
    thread_local Answer answer;
    if (answer.known && answer.codePage == codePage) return answer.keeps;
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
    std::string to, back, utf32;
    bool keeps = ConvertAll(ascii, "UTF-8", CodePageName(codePage), true, &to) && to == ascii &&
                 ConvertAll(ascii, CodePageName(codePage), "UTF-8", true, &back) && back == ascii &&
                 ConvertAll(ascii, CodePageName(codePage), "UTF-32LE", false, &utf32) &&
                 utf32.size() == 4 * ascii.size();
    for (size_t i = 0; keeps && i < ascii.size(); ++i) {
        keeps = utf32.compare(4 * i, 4, std::string{ascii[i], '\0', '\0', '\0'}) == 0;
    }
    answer.known = true;
    answer.codePage = codePage;
    answer.keeps = keeps;
    return keeps;
}

// A name that converts to itself in the current code page.
static bool IsOwnConversion(const std::string& name, unsigned codePage) {
    return codePage == kUtf8CodePage || (IsAscii(name) && KeepsAscii(codePage));
}

bool NativeToStoredName(const std::string& nativeName, std::string* stored) {
    if (HoldsZeroByte(nativeName)) return false;
    unsigned codePage = GetArchiveCodePage();
    if (IsOwnConversion(nativeName, codePage)) {
        *stored = nativeName;
        return true;
    }
    return ConvertExactly(nativeName, codePage, stored);
}

bool StoredToNativeName(const std::string& stored, std::string* nativeName) {
    if (HoldsZeroByte(stored)) return false;
    std::string converted;
    unsigned codePage = GetArchiveCodePage();
    if (IsOwnConversion(stored, codePage)) {
        converted = stored;
    } else if (!ConvertAll(stored, CodePageName(codePage), "UTF-8", false, &converted)) {
        return false;
    }
    for (char& c : converted) {
        if (c == '\\') c = '/';
    }
    *nativeName = converted;
    return true;
}

bool StoredNameToText(const std::string& stored, std::u32string* text) {
    if (HoldsZeroByte(stored)) return false;
    std::string utf32;
    const unsigned codePage = GetArchiveCodePage();
    if (IsAscii(stored) && KeepsAscii(codePage)) {
        text->assign(stored.begin(), stored.end());
        return true;
    }
    const std::string from = codePage == kUtf8CodePage ? std::string("UTF-8") : CodePageName(codePage);
    if (!ConvertAll(stored, from, "UTF-32LE", false, &utf32) || utf32.size() % 4 != 0) return false;
    text->clear();
    for (size_t i = 0; i < utf32.size(); i += 4) {
        const auto byte = [&](size_t k) { return static_cast<char32_t>(static_cast<uint8_t>(utf32[i + k])); };
        text->push_back(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    }
    return true;
}
