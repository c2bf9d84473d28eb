// Stored directory text deciphered with any key: the first byte gives the key's length (the
// key follows), the rest is the stored text. Whatever is stored deciphers within bounds, and
// whatever is enciphered deciphers back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/BlowfishCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (64u << 10)) return 0;
    const size_t keyLength = std::min<size_t>(data[0] % 57, size - 1);
    const std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
    const std::string stored(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength);

    CBlowfishCipher cipher;
    cipher.SetKey(CString(key));
    CString plain;
    cipher.Decrypt(CString(stored), plain);
    if (size_t(plain.GetLength()) > (stored.size() + 9) / 10 * 8) std::abort();

    // The text as plain text: enciphered and back, it is itself but for its trailing blanks
    // (and the padding of its last block).
    CString again, back;
    cipher.Encrypt(CString(stored), again);
    cipher.Decrypt(again, back);
    auto trimmed = [](std::string s) {
        while (!s.empty() && std::string_view(" \t\n\v\f\r", 7).find(s.back()) != std::string_view::npos) s.pop_back();
        return s;
    };
    if (trimmed(back.str()) != trimmed(stored)) std::abort();
    return 0;
}
