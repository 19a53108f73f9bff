#pragma once
// The control-sample data file's format: the eight entry texts, each followed
// by one space, in Windows-1252. Encoding and decoding are pure; where the
// file lives is platform/data_folder.h's, and the window's load and save
// combine them with platform/file_system.h.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

// The file's bytes for the eight entry texts (UTF-8 in, Windows-1252 out),
// each followed by one space. Spaces (and any other code up to 32) are removed
// from each text, and a text holding no digit (which the entry parser reads as
// zero) is written as "0", so that every text reads back as the figure that
// was computed.
// Example: 100, 15, 100, 15, 0.6, 20, 85, 110 -> "100 15 100 15 0.6 20 85 110 ".
std::string EncodeDataFile(const std::array<std::string, 8>& entryTexts);

// The outcome of reading the first `count` numbers: the restored texts
// ("%1.6g" with the point as decimal separator, whatever the user's settings,
// because the entries accept only the point), and whether a bad number
// stopped the reading. Then texts holds the entries before it only.
// Numbers are separated by runs of codes 0 to 32; code 26 ends the data; a
// number is at most 64 characters (a longer run goes on as the next number);
// numbers missing at the end read 0. The syntax is
// [+|-]digits[.digits][E|e[+|-]digits] with '.' whatever the locale; either
// digit run may be empty, so "." reads 0, but a lone sign is a bad number.
struct DataFileRead {
    std::vector<std::string> texts;
    bool badNumber = false;
};
DataFileRead DecodeDataFile(std::string_view bytes, int count);

} // namespace rules
