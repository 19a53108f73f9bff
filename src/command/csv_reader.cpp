/*
 * Turns a stream of byte chunks into CSV rows. Feed holds the first bytes in head_ until Start can
 * tell a spreadsheet file, UTF-16 or plain bytes apart. FeedText then splits text into lines
 * across chunk boundaries, keeping a partial line in pending_ and a chunk-ending CR in afterCr_.
 * TakeLine drops a leading byte-order mark and empty or blank lines, converts each line to UTF-8,
 * fixes the separator on the first non-empty line, and keeps the first remaining line as the
 * header when it reads as one. Finish decides a still undecided input, flushes the UTF-16 decoder
 * and delivers a last unterminated line.
 */
#include "command/csv_reader.h"

#include <algorithm>

#include "text/characters.h"
#include "text/code_page.h"

namespace command {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsSeparatorCandidate(char c) { return c == ',' || c == ';' || c == '\t'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Reads the quoted section that starts at `open` (a quote): appends its text,
// each "" read as one quote, to `text` when given, and returns the position
// just past the closing quote, or the line's end when it is never closed.
std::size_t ReadQuoted(std::string_view line, std::size_t open, std::string* text)
{
    // A quote followed by another quote is copied once, and the scan skips the second; any other
    // quote closes the section. Example: in "a""b",x from 0 the text is a"b and the return is 6,
    // the comma's position.
    for (std::size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] == '"') {
            if (i + 1 >= line.size() || line[i + 1] != '"')
                return i + 1;
            ++i;
        }
        if (text)
            *text += line[i];
    }
    return line.size();
}

} // namespace

bool ReadsAsEntryNumber(std::string_view text)
{
    // Only the first '.' or ',' is allowed; a second mark of either kind falls to the digit test
    // and fails, so "1,2.3" is no number.
    bool mark = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '.' || c == ',') && !mark)
            mark = true;
        else if (!((c >= '0' && c <= '9') || c == ' ' || (c == '-' && i == 0)))
            return false;
    }
    return !text.empty();
}

bool IsHeader(const std::vector<std::string>& fields)
{
    bool letter = false;
    for (const std::string& field : fields) {
        // One field that reads as a number makes the line a data row at once; otherwise at least
        // one ASCII letter is needed, so a line of punctuation only is no header.
        if (ReadsAsEntryNumber(field))
            return false;
        letter = letter || std::any_of(field.begin(), field.end(), IsAsciiLetter);
    }
    return letter;
}

char DetectSeparator(std::string_view line)
{
    // When the line opens with a quote, the search starts past its closing quote, so a comma in a
    // quoted first field is not taken; an unclosed quote leaves nothing to search, and the comma
    // is returned.
    std::size_t i = !line.empty() && line.front() == '"' ? ReadQuoted(line, 0, nullptr) : 0;
    for (; i < line.size(); ++i)
        if (IsSeparatorCandidate(line[i]))
            return line[i];
    return ',';
}

void SplitFields(std::string_view line, char separator, std::vector<std::string>& fields)
{
    std::size_t count = 0;
    std::size_t pos = 0;
    while (true) {
        // The strings in fields keep their capacity from line to line; the vector grows only for a
        // line with more fields than any before, and the final resize drops the surplus.
        if (count == fields.size())
            fields.emplace_back();
        std::string& field = fields[count++];
        field.clear();

        if (pos < line.size() && line[pos] == '"')
            pos = ReadQuoted(line, pos, &field);
        // After a quoted section the text up to the next separator is appended as it stands:
        // "ab"c,d gives abc and d.
        const std::size_t end = std::min(line.find(separator, pos), line.size());
        field.append(line.substr(pos, end - pos));
        // A line ending in a separator yields a last empty field: a,b, gives three fields.
        if (end == line.size())
            break;
        pos = end + 1;
    }
    fields.resize(count);
}

void CsvReader::Feed(std::string_view bytes, const Sink& sink)
{
    // fed_ counts raw input bytes, including those still held in head_ or belonging to a
    // spreadsheet file.
    fed_ += bytes.size();
    if (kind_ == Kind::Undecided) {
        head_.append(bytes);
        // Start returns without deciding while head_ may still grow into a magic number; the next
        // Feed appends and tries again.
        Start(sink, false);
        return;
    }
    // A spreadsheet file matches neither branch: its bytes are counted but never read.
    if (kind_ == Kind::Utf16) {
        utf16Text_.clear();
        utf16_->Decode(bytes, utf16Text_);
        FeedText(utf16Text_, sink);
    } else if (kind_ == Kind::Bytes) {
        FeedText(bytes, sink);
    }
}

// Decides the input's kind from its first bytes once they suffice (or the
// input has ended), then reads what was held back.
void CsvReader::Start(const Sink& sink, bool ended)
{
    static constexpr std::string_view Zip = "PK\x03\x04";
    static constexpr std::string_view Ole = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    static constexpr std::string_view Utf16Le = "\xFF\xFE";
    static constexpr std::string_view Utf16Be = "\xFE\xFF";
    const std::string_view head = head_;
    // Waits only while the bytes so far are a proper prefix of some magic and more may come: a
    // head of "PK" waits, while "PX" decides at once.
    for (const std::string_view magic : {Zip, Ole, Utf16Le, Utf16Be}) {
        if (head.size() < magic.size() && magic.substr(0, head.size()) == head && !ended)
            return;  // still possibly that kind: wait for more
    }
    const auto startsWith = [head](std::string_view magic) { return head.substr(0, magic.size()) == magic; };
    const bool spreadsheet = startsWith(Zip) || startsWith(Ole);
    const bool utf16 = startsWith(Utf16Le) || startsWith(Utf16Be);
    const bool bigEndian = startsWith(Utf16Be);
    std::string held;
    // The swap empties head_, which is never filled again once the kind is decided.
    held.swap(head_);
    if (spreadsheet) {
        kind_ = Kind::Spreadsheet;
    } else if (utf16) {
        kind_ = Kind::Utf16;
        utf16_ = std::make_unique<text::Utf16Decoder>(bigEndian);
        utf16Text_.clear();
        // The two-byte mark is dropped before decoding.
        utf16_->Decode(std::string_view(held).substr(2), utf16Text_);
        FeedText(utf16Text_, sink);
    } else {
        kind_ = Kind::Bytes;
        FeedText(held, sink);
    }
}

void CsvReader::FeedText(std::string_view bytes, const Sink& sink)
{
    textFed_ += bytes.size();
    // A CR that ended the previous chunk already ended its line; an LF opening this chunk
    // completes that CR LF and is skipped rather than read as an empty line.
    if (afterCr_ && !bytes.empty()) {
        afterCr_ = false;
        if (bytes.front() == '\n')
            bytes.remove_prefix(1);
    }
    while (!bytes.empty()) {
        std::size_t end = 0;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        if (end == bytes.size()) {
            pending_.append(bytes);
            return;
        }
        std::size_t next = end + 1;
        if (bytes[end] == '\r') {
            // A CR at the chunk's end may be the first half of a CR LF, so the LF check is
            // deferred to the next chunk.
            if (next == bytes.size())
                afterCr_ = true;
            else if (bytes[next] == '\n')
                ++next;
        }
        // UTF-16 is decoded a chunk at a time: its lines end, as far as the
        // progress line can tell, where their chunk does.
        case_.end = kind_ == Kind::Utf16 ? fed_ : textFed_ - (bytes.size() - next);
        // A line lying wholly within the chunk is passed as a view without copying; one begun in
        // an earlier chunk is joined in pending_ first.
        if (pending_.empty()) {
            TakeLine(bytes.substr(0, end), sink);
        } else {
            pending_.append(bytes.substr(0, end));
            TakeLine(pending_, sink);
            pending_.clear();
        }
        bytes.remove_prefix(next);
    }
}

void CsvReader::Finish(const Sink& sink)
{
    // An input shorter than a magic number is decided here; ended stops Start from waiting.
    if (kind_ == Kind::Undecided)
        Start(sink, true);
    if (kind_ == Kind::Utf16) {
        utf16Text_.clear();
        utf16_->Finish(utf16Text_);
        FeedText(utf16Text_, sink);
    }
    afterCr_ = false;
    if (!pending_.empty()) {
        // The last line ends at the end of the whole input.
        case_.end = fed_;
        TakeLine(pending_, sink);
        pending_.clear();
    }
}

void CsvReader::TakeLine(std::string_view line, const Sink& sink)
{
    // Every line is counted, skipped ones too, so the numbers given to rows match the input's
    // lines.
    ++lineNumber_;
    if (lineNumber_ == 1 && line.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        line.remove_prefix(ByteOrderMark.size());
    if (line.empty())
        return;
    // After this call, line may point into decoded_, and it stays valid only until the next line
    // is converted.
    line = text::AsUtf8(line, decoded_);

    // The separator is fixed once, from the first non-empty line, even when that line turns out
    // blank or a header.
    if (separator_ == '\0')
        separator_ = DetectSeparator(line);
    SplitFields(line, separator_, case_.fields);
    const bool blank = std::all_of(case_.fields.begin(), case_.fields.end(), [](const std::string& field) {
        return std::all_of(field.begin(), field.end(), text::IsBlankOrControl);
    });
    if (blank)
        return;
    // Only the first kept line is tested as a header; later lines that look like one are delivered
    // as rows.
    if (!headerChecked_) {
        headerChecked_ = true;
        if (IsHeader(case_.fields)) {
            header_ = case_.fields;
            headerLine_ = lineNumber_;
            return;
        }
    }
    case_.line = lineNumber_;
    sink(case_);
}

} // namespace command
