/*
 * Formats a command's messages: Complain builds one "program: message" line and hands it to the
 * sink in a single write, and Quoted wraps command-line text in single quotes as UTF-8.
 */
#include "command/command_io.h"

#include "text/code_page.h"

namespace command {

void Complain(MessageSink& messages, std::string_view program, std::string_view message)
{
    std::string line;
    line.reserve(program.size() + message.size() + 3);
    line.append(program).append(": ").append(message) += '\n';
    messages.Write(line);
}

std::string Quoted(std::string_view text)
{
    std::string buffer;
    return "'" + std::string(text::AsUtf8(text, buffer)) + "'";
}

} // namespace command
