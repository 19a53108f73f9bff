#pragma once
// UTF-8, walked one way for the whole program: the batch command's reader,
// the code page's conversion and the typing rules' character counts.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// One step of decoding: the code point of the sequence at `at` and its length
// in bytes, or, when the bytes there are no well-formed sequence (a stray
// byte, an overlong form, a surrogate, a code point past U+10FFFF, a sequence
// cut short), valid false and the length of the broken part, which is at
// least 1 and ends before the byte that broke it.
struct Utf8Step {
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool valid = false;
};
Utf8Step DecodeUtf8(std::string_view bytes, std::size_t at);

// Whether bytes are well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view bytes);

// Appends the UTF-8 sequence of a code point (U+FFFD for a surrogate or a
// value past U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

// The number of characters of a UTF-8 text, a broken sequence counting as one.
std::size_t Utf8Length(std::string_view utf8);

// The bytes of a UTF-8 text's first `characters` characters.
std::size_t Utf8PrefixBytes(std::string_view utf8, std::size_t characters);

} // namespace text
