/*
 * Turns a UTF-16 byte stream into UTF-8 across chunk boundaries. Decode pairs bytes into units in
 * the chosen byte order, keeping a unit's first byte in byte_ until its partner arrives. TakeUnit
 * holds a high surrogate in high_ until the next unit decides its fate. Finish must follow the
 * last Decode.
 */
#include "text/utf16.h"

#include "text/utf8.h"

namespace text {

void Utf16Decoder::Decode(std::string_view bytes, std::string& out)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!haveByte_) {
            byte_ = b;
            haveByte_ = true;
            continue;
        }
        haveByte_ = false;
        TakeUnit(static_cast<char16_t>(bigEndian_ ? (byte_ << 8) | b : (b << 8) | byte_), out);
    }
}

void Utf16Decoder::TakeUnit(char16_t unit, std::string& out)
{
    if (high_ != 0) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(high_) - 0xD800) << 10) + (char32_t(unit) - 0xDC00));
            high_ = 0;
            return;
        }
        // A high surrogate followed by anything but a low one yields U+FFFD, and that unit is then
        // handled afresh below.
        AppendUtf8(out, 0xFFFD);
        high_ = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
        high_ = unit;
    else
        AppendUtf8(out, unit);  // a lone low surrogate becomes U+FFFD there
}

void Utf16Decoder::Finish(std::string& out)
{
    if (high_ != 0 || haveByte_)
        AppendUtf8(out, 0xFFFD);
    high_ = 0;
    haveByte_ = false;
}

} // namespace text
