/*
 * Drives one input through the CSV reader in 64 KiB chunks. Each chunk is fed, checked for a
 * spreadsheet file, and then afterChunk decides whether to continue. At the end of the input,
 * Finish delivers any last row and the spreadsheet check runs once more. Every early exit returns
 * its own ReadEnd, with a message for read errors and spreadsheets.
 */
#include "command/read_loop.h"

#include <array>
#include <string>

namespace command {
namespace {

bool RefuseSpreadsheet(const CsvReader& reader, std::string_view inputName, MessageSink& messages,
                       std::string_view program)
{
    if (!reader.IsSpreadsheetFile())
        return false;
    Complain(messages, program,
             std::string(inputName) + " \xC3\xA8 un file di foglio di calcolo (.xlsx, .ods o .xls), non un testo "
             "CSV: salva il foglio come CSV (File > Salva con nome, tipo Testo CSV) e indica quel file (vedi --help)");
    return true;
}

} // namespace

ReadEnd ReadRows(ByteSource& input, std::string_view inputName, CsvReader& reader, const CsvReader::Sink& onRow,
                 const std::function<bool()>& afterChunk, MessageSink& messages, std::string_view program)
{
    std::array<char, 1 << 16> chunk;
    for (;;) {
        const long n = input.Read(chunk.data(), chunk.size());
        if (n < 0) {
            Complain(messages, program, "impossibile leggere " + std::string(inputName) + ": " + input.Error());
            return ReadEnd::Failed;
        }
        if (n == 0)
            break;
        reader.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)), onRow);
        // Checked after each Feed, so a spreadsheet is refused before afterChunk runs for that
        // chunk.
        if (RefuseSpreadsheet(reader, inputName, messages, program))
            return ReadEnd::Spreadsheet;
        if (!afterChunk())
            return ReadEnd::Stopped;
    }
    reader.Finish(onRow);
    // Finish can still deliver rows, so the spreadsheet check is repeated before Finished is
    // reported.
    if (RefuseSpreadsheet(reader, inputName, messages, program))
        return ReadEnd::Spreadsheet;
    return ReadEnd::Finished;
}

} // namespace command
