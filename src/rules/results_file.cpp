/*
 * Produces a saved results file's bytes: each '\n' is preceded by a CR, then the whole text is
 * re-encoded from UTF-8 to Windows-1252.
 */
#include "rules/results_file.h"

#include "text/code_page.h"

namespace rules {

std::string ResultsFileBytes(std::string_view text)
{
    std::string crlf;
    // Reserves room for about one added CR per 16 characters; more line breaks only cost a
    // reallocation.
    crlf.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return text::Utf8ToCp1252(crlf);
}

} // namespace rules
