/*
 * Decodes and encodes UTF-8 for the text routines. DecodeUtf8 reads one sequence at a position and
 * reports its length even when broken. IsValidUtf8, Utf8Length and Utf8PrefixBytes all walk a text
 * by adding those lengths, so each step advances at least one byte. AppendUtf8 encodes in the
 * other direction.
 */
#include "text/utf8.h"

namespace text {

Utf8Step DecodeUtf8(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return {lead, 1, true};
    // Sequence length and the allowed range of the second byte, which
    // excludes overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t cp = 0;
    // Leads C0 and C1 could only start overlong two-byte forms, so they fall with 80-BF and F5-FF
    // to the default step: invalid, length 1.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        // E0 needs a second byte from A0, or the value would be below U+0800. ED stops at 9F,
        // keeping out D800-DFFF. F0 from 90 and F4 up to 8F bound the four-byte range to
        // U+10000..U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        // The length k ends before the offending byte, so callers resume there: E2 82 41 gives a
        // broken step of 2, then 'A'.
        if (at + k >= bytes.size())
            return {0, k, false};
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if (next < low || next > high)
            return {0, k, false};
        cp = (cp << 6) | (next & 0x3F);
        // Only the second byte has a narrowed range; later continuation bytes may be any of 80-BF.
        low = 0x80;
        high = 0xBF;
    }
    return {cp, length, true};
}

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Step step = DecodeUtf8(bytes, i);
        if (!step.valid)
            return false;
        i += step.length;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t Utf8PrefixBytes(std::string_view utf8, std::size_t characters)
{
    std::size_t i = 0;
    for (std::size_t n = 0; n < characters && i < utf8.size(); ++n)
        i += DecodeUtf8(utf8, i).length;
    return i;
}

std::size_t Utf8Length(std::string_view utf8)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++count)
        i += DecodeUtf8(utf8, i).length;
    return count;
}

} // namespace text
