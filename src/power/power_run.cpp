/*
 * Runs nalf_it-power. A scenario from the options gives one row, numbered 1. Otherwise the CSV
 * input is read with ReadRows, the header the reader reports at the first row names the columns,
 * and each row gets an answer. PowerRun owns the output. It writes the header on the first row, so
 * the output style follows that row, then writes one CSV line per row and records refusals and
 * write failures. Finish writes the header when no row came, flushes, and chooses the exit status:
 * failed, refused or done.
 */
#include "power/power_run.h"

#include <map>
#include <string>
#include <vector>

#include "command/csv_reader.h"
#include "command/csv_writer.h"
#include "command/decimal_mark.h"
#include "command/read_loop.h"
#include "power/power_row.h"
#include "text/number_format.h"

namespace power {
namespace {

// These columns follow "line". A refused row leaves all but the last, error, empty.
constexpr std::string_view OutputColumns[] = {"test", "effect_x", "effect_y", "r",     "alpha", "tails",
                                              "case", "n",        "power",    "limit", "error"};

class PowerRun {
public:
    PowerRun(command::ByteSink& output, command::MessageSink& messages) : output_(output), messages_(messages) {}

    // One row: its fields by column, the line, and whether it was written the
    // Italian way (semicolons, or decimal commas) when it is the first. With
    // oneMarkPerFile the row's figures keep the input's decimal mark (a CSV);
    // otherwise each may have either (the command line's values).
    void Row(long long line, const std::map<std::string, std::string>& fields, bool italian, bool oneMarkPerFile)
    {
        // The style is chosen from the first row only; later rows keep it, however they are
        // written.
        if (!headerWritten_) {
            style_ = italian ? command::ItalianCsv : command::CsvStyle{};
            WriteHeader();
        }
        std::vector<const std::string*> figures;
        for (const auto& [name, text] : fields)
            figures.push_back(&text);
        // mark_ is a member, so what it observes builds up across the file's rows. Command-line
        // values skip it and are read with no mark.
        if (oneMarkPerFile)
            mark_.Observe(figures);
        Question question;
        const std::string refusal =
            columns_.error.empty() ? ReadQuestion(fields, oneMarkPerFile ? &mark_ : nullptr, question) : columns_.error;
        std::string out = text::FormatInteger(line);
        command::CsvFields row(out, style_);
        if (!refusal.empty()) {
            refused_ = true;
            // A refused row is its line number, ten empty cells, then the reason.
            row.Empty(std::size(OutputColumns) - 1);
            row.Text(refusal);
        } else {
            const stats::PowerScenario& s = question.scenario;
            const bool difference = s.test == stats::PowerTest::Difference;
            const Answer answer = Solve(question, style_.decimal);
            row.Text(difference ? "difference" : "deficit");
            row.Number(s.effectX);
            if (difference) {
                row.Number(s.effectY);
                row.Number(s.rho);
            } else {
                row.Empty(2);
            }
            row.Number(s.alpha);
            row.Whole(s.tails);
            row.Text(s.model == stats::CaseModel::Fixed ? "fixed" : "random");
            // An n of 0 means no n was found: n and power stay empty, while the limit and the note
            // are still written.
            if (answer.n > 0) {
                row.Whole(answer.n);
                row.Number(answer.power);
            } else {
                row.Empty(2);
            }
            row.Number(answer.limit);
            row.Text(answer.note);
        }
        out += '\n';
        // Each row is written as soon as it is answered. After a write failure, Write writes
        // nothing more, but rows are still counted and answered.
        Write(out);
        ++rows_;
    }

    // The input's header: every row is read by its columns.
    void SetColumns(const std::vector<std::string>& header) { columns_ = MapColumns(header); }
    const ColumnMap& Columns() const { return columns_; }
    long long Rows() const { return rows_; }

    int Finish()
    {
        // With no rows at all, the output is still the header line.
        if (!headerWritten_)
            WriteHeader();
        // The output is flushed only if no earlier write failed. Either failure is reported once,
        // with the sink's error, and outranks refused rows in the exit status.
        if (!failed_ && !output_.Flush())
            failed_ = true;
        if (failed_) {
            command::Complain(messages_, Program.name, output_.Error());
            return command::ExitFailed;
        }
        return refused_ ? command::ExitRefused : command::ExitDone;
    }

private:
    void WriteHeader()
    {
        headerWritten_ = true;
        std::string line = "line";
        command::CsvFields header(line, style_);
        for (const std::string_view column : OutputColumns)
            header.Text(column);
        line += '\n';
        Write(line);
    }
    void Write(const std::string& bytes)
    {
        if (!failed_ && !output_.Write(bytes))
            failed_ = true;
    }

    command::ByteSink& output_;
    command::MessageSink& messages_;
    command::CsvStyle style_;
    command::DecimalMark mark_;
    ColumnMap columns_;
    long long rows_ = 0;
    bool headerWritten_ = false;
    bool refused_ = false;
    bool failed_ = false;
};

// A field counts as Italian when it has a comma but no point and reads as a number: "0,6" counts,
// and "1,000.5" does not.
bool HasDecimalComma(const std::map<std::string, std::string>& fields)
{
    for (const auto& [name, text] : fields)
        if (text.find(',') != std::string::npos && text.find('.') == std::string::npos
            && command::ReadsAsEntryNumber(text))
            return true;
    return false;
}

}  // namespace

int Run(const Options& options, command::ByteSource& input, std::string_view inputName, command::ByteSink& output,
        command::MessageSink& messages)
{
    PowerRun run(output, messages);
    // For a scenario from the options, the style comes from its own decimal commas, and each value
    // may use either mark.
    if (!options.fields.empty()) {
        run.Row(1, options.fields, HasDecimalComma(options.fields), false);
        return run.Finish();
    }

    command::CsvReader reader;
    bool headerSeen = false;
    bool noHeader = false;
    std::map<std::string, std::string> fields;
    const command::CsvReader::Sink onRow = [&](const command::InputRow& row) {
        if (!headerSeen) {
            headerSeen = true;
            // An empty header sets noHeader, so every row after it is skipped, and the predicate
            // passed to ReadRows turns false.
            if (reader.Header().empty())
                noHeader = true;
            else
                run.SetColumns(reader.Header());
        }
        if (noHeader)
            return;
        RowFields(run.Columns(), row.fields, fields);
        // A row counts as Italian when the separator is ';' or the row has decimal commas, but
        // only the first row's verdict sets the output style.
        run.Row(row.line, fields, reader.Separator() == ';' || HasDecimalComma(fields), true);
        messages.Progress(run.Rows(), row.end);
    };
    const command::ReadEnd end = command::ReadRows(input, inputName, reader, onRow, [&] { return !noHeader; },
                                                   messages, Program.name);
    // After a read failure, Finish still writes and flushes what it can, but the status is failed
    // whatever Finish returns.
    if (end == command::ReadEnd::Failed) {
        run.Finish();
        return command::ExitFailed;
    }
    if (end == command::ReadEnd::Spreadsheet)
        return command::ExitFailed;
    // Without a header no row is written, not even the output header. The message names the input.
    if (noHeader) {
        command::Complain(messages, Program.name, std::string(inputName) + ": manca la riga di intestazione che "
                          "nomina le colonne (test, effect_x, ...; vedi --help)");
        return command::ExitFailed;
    }
    return run.Finish();
}

}  // namespace power
