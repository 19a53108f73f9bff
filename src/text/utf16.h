#pragma once
// UTF-16 text (what Windows calls "Unicode" text) turned into UTF-8 as it
// streams in: chunks may split a code unit or a surrogate pair anywhere.

#include <string>
#include <string_view>

namespace text {

class Utf16Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

    // Appends to out the UTF-8 of the code points that bytes complete; a lone
    // surrogate becomes U+FFFD.
    void Decode(std::string_view bytes, std::string& out);
    // Ends the input: an odd last byte or an unpaired high surrogate becomes
    // U+FFFD.
    void Finish(std::string& out);

private:
    void TakeUnit(char16_t unit, std::string& out);

    bool bigEndian_;
    bool haveByte_ = false;
    unsigned char byte_ = 0;   // the first byte of a unit not yet complete
    char16_t high_ = 0;        // a high surrogate waiting for its pair; 0: none
};

} // namespace text
