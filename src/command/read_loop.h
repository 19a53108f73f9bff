#pragma once
// The commands' read loop: the input read in chunks through the CSV reader,
// each chunk's rows handed on as they complete, a spreadsheet's own file
// refused with one message, a read error reported with the input's name.

#include <functional>
#include <string_view>

#include "command/command_io.h"
#include "command/csv_reader.h"

namespace command {

enum class ReadEnd {
    Finished,     // the input was read to its end, its last line delivered
    Stopped,      // afterChunk asked to stop: the rest is left unread
    Failed,       // a read failed: messages say so
    Spreadsheet,  // a spreadsheet's own file: messages say so
};

// Reads input to its end through reader, delivering the rows to onRow; after
// each chunk's rows, afterChunk says whether to go on. Messages start with
// the program's name and name the input by inputName.
ReadEnd ReadRows(ByteSource& input, std::string_view inputName, CsvReader& reader, const CsvReader::Sink& onRow,
                 const std::function<bool()>& afterChunk, MessageSink& messages, std::string_view program);

} // namespace command
