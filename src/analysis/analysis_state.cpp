/*
 * Converts the analysis tabs' last inputs to a small line-based text, reads that text back, and
 * loads or saves it at a path. FormatAnalysisState writes only tabs, keys and values that
 * ParseAnalysisState would accept, with the same escapes and value limit, so a saved state within
 * the file size limit parses back to what was kept. The parser skips anything it does not
 * understand rather than failing. LoadAnalysisState turns a missing or unreadable file into an
 * empty state, while SaveAnalysisState lets write errors through.
 */
#include "analysis/analysis_state.h"

#include "platform/file_system.h"
#include "platform/io_error.h"
#include "text/utf8.h"

namespace analysis {
namespace {

// Far beyond what the tabs write; a larger file is not this program's.
constexpr std::size_t MaxFileBytes = 1 << 20;
constexpr std::size_t MaxKeyBytes = 64;
constexpr std::size_t MaxValueBytes = 4096;

// A tab name or key is 1 to 64 bytes of lowercase ASCII letters, digits, '_', '.' or '-'. A key
// therefore never starts with '#' or '[' and never holds '=', so every written line parses back as
// a key line.
bool IsKey(std::string_view key)
{
    if (key.empty() || key.size() > MaxKeyBytes)
        return false;
    for (const char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-'))
            return false;
    return true;
}

void AppendEscaped(std::string& out, std::string_view value)
{
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
}

// False for an escape that is not one of the three.
bool Unescape(std::string_view text, std::string& value)
{
    // For example, the four characters a\nb give three: a, a line feed and b. A text ending in a
    // single backslash, or one holding \t, is refused, and the parser then drops that line.
    value.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            value += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': value += '\\'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        default: return false;
        }
    }
    return true;
}

} // namespace

std::string FormatAnalysisState(const AnalysisState& state)
{
    std::string out = "# NALF_it Analisi: gli ultimi dati inseriti\n";
    for (const auto& [tab, values] : state) {
        if (!IsKey(tab))
            continue;
        out += '[' + tab + "]\n";
        for (const auto& [key, value] : values) {
            if (!IsKey(key) || value.size() > MaxValueBytes || !text::IsValidUtf8(value))
                continue;
            out += key;
            out += '=';
            AppendEscaped(out, value);
            out += '\n';
        }
    }
    return out;
}

AnalysisState ParseAnalysisState(std::string_view bytes)
{
    AnalysisState state;
    // A file over 1 MiB yields an empty state, not a truncated one.
    if (bytes.size() > MaxFileBytes)
        return state;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::map<std::string, std::string>* section = nullptr;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#' || !text::IsValidUtf8(line))
            continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string_view tab = line.substr(1, line.size() - 2);
            // An invalid tab name clears the section, so its key lines are dropped instead of
            // landing in the previous tab. Repeating a valid name adds to the same map, and a
            // later key replaces an earlier one.
            section = IsKey(tab) ? &state[std::string(tab)] : nullptr;
            continue;
        }
        const std::size_t equals = line.find('=');
        // The key ends at the first '=', so a value may itself contain '='.
        if (section == nullptr || equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        std::string value;
        // The length limit applies to the unescaped value, matching the check in
        // FormatAnalysisState.
        if (IsKey(key) && Unescape(line.substr(equals + 1), value) && value.size() <= MaxValueBytes)
            (*section)[std::string(key)] = value;
    }
    return state;
}

AnalysisState LoadAnalysisState(const std::string& path)
{
    try {
        if (!platform::FileExists(path))
            return {};
        return ParseAnalysisState(platform::ReadFileBytes(path));
    } catch (const platform::PlatformError&) {
        return {};
    }
}

void SaveAnalysisState(const std::string& path, const AnalysisState& state)
{
    platform::SaveFileContents(path, FormatAnalysisState(state));
}

} // namespace analysis
