#pragma once
// The program keeps text as UTF-8 in memory; files are Windows-1252.

#include <string>
#include <string_view>

namespace text {

// Characters Windows-1252 cannot hold become '?'; malformed UTF-8 bytes too.
std::string Utf8ToCp1252(std::string_view utf8);

// True when Windows-1252 has a byte for the code point.
bool IsCp1252Character(char32_t codePoint);

// Every byte maps to a character; the five undefined bytes (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 controls of the same value.
std::string Cp1252ToUtf8(std::string_view bytes);

// text itself when it is valid UTF-8, otherwise text read as Windows-1252,
// converted into buffer.
std::string_view AsUtf8(std::string_view text, std::string& buffer);

} // namespace text
