/*
 * Loads a control sample from a CSV byte source and builds the covariate model for the chosen
 * tasks and covariates. ReadControls feeds the source to CsvReader in 64 KiB chunks and collects
 * every data row with its line number. It stops early when the input is a spreadsheet file. Index
 * 0 of the rows is kept for the header, which is only known after Finish. ReadControlSample then
 * parses the rows with the given decimal mark. LoadControls passes the tasks and covariates from
 * the options to CovariateModel::Make and turns each failure into a message that names the file.
 */
#include "batch/control_sample_input.h"

#include <array>
#include <vector>

#include "command/csv_reader.h"

namespace batch {

std::variant<normative::ControlSample, std::string> ReadControls(command::ByteSource& source, std::string_view name,
                                                                 char decimalMark)
{
    const std::string file(name);
    command::CsvReader reader;
    // One empty slot is reserved so the data rows start at index 1. The header replaces it once
    // the reader has decided on it.
    std::vector<normative::TextRow> rows(1);
    const command::CsvReader::Sink keep = [&rows](const command::InputRow& c) { rows.push_back({c.line, c.fields}); };
    std::array<char, 1 << 16> chunk;
    while (true) {
        // A negative count is a read error, reported with the source's text. Zero ends the input.
        const long n = source.Read(chunk.data(), chunk.size());
        if (n < 0)
            return "impossibile leggere il file dei controlli " + file + ": " + source.Error();
        if (n == 0)
            break;
        reader.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)), keep);
        // Reading stops as soon as the bytes are recognised as a spreadsheet, since none of the
        // rest can be used.
        if (reader.IsSpreadsheetFile())
            break;
    }
    reader.Finish(keep);
    if (reader.IsSpreadsheetFile())
        return "il file dei controlli " + file + " \xC3\xA8 un file di foglio di calcolo (.xlsx, .ods o .xls), non "
               "un testo CSV: salvare il foglio come CSV e indicare quel file (vedi --help)";
    if (reader.Header().empty()) {
        // A first line that does not read as a header (a name that is a
        // number, or no line at all).
        if (rows.size() == 1)
            return "il file dei controlli " + file + ", "
                   + normative::ErrorText({normative::ControlProblem::NoHeader, 1, 0, {}});
        return "il file dei controlli " + file + ", riga " + std::to_string(rows[1].line)
               + ": la prima riga deve essere l'intestazione con i nomi delle variabili (nessun campo numerico).";
    }
    rows[0] = {reader.HeaderLine(), reader.Header()};
    auto read = normative::ReadControlSample(rows, decimalMark);
    if (const auto* error = std::get_if<normative::ControlError>(&read))
        return "il file dei controlli " + file + ", " + normative::ErrorText(*error);
    return std::move(std::get<normative::ControlSample>(read));
}

std::variant<ControlSetup, std::string> LoadControls(command::ByteSource& source, std::string_view name,
                                                     const Options& options)
{
    const std::string file(name);
    auto read = ReadControls(source, name, options.decimal);
    if (const auto* error = std::get_if<std::string>(&read))
        return *error;
    ControlSetup setup;
    setup.sample = std::move(std::get<normative::ControlSample>(read));
    // The task and covariate names are copied as given. Make then checks them against the sample's
    // variables and refuses unknown or unusable choices.
    setup.choice = {options.tasks, options.covariates};
    auto model = normative::CovariateModel::Make(setup.sample, setup.choice);
    if (const auto* error = std::get_if<normative::ChoiceError>(&model))
        return "il file dei controlli " + file + ": " + normative::ErrorText(*error);
    setup.model = std::move(std::get<normative::CovariateModel>(model));
    return setup;
}

} // namespace batch
