#include "power/power_run.h"

#include <map>
#include <string>
#include <vector>

#include "batch/batch_output.h"
#include "batch/case_reader.h"
#include "batch/decimal_mark.h"
#include "power/power_row.h"
#include "text/number_format.h"

namespace power {
namespace {

constexpr std::string_view Header = "line,test,effect_x,effect_y,r,alpha,tails,case,n,power,limit,error";

class PowerRun {
public:
    PowerRun(batch::ByteSink& output, batch::MessageSink& messages) : output_(output), messages_(messages) {}

    // One row: its fields by column, the line, and whether it was written the
    // Italian way (semicolons, or decimal commas) when it is the first.
    void Row(long long line, const std::map<std::string, std::string>& fields, bool italian)
    {
        if (!headerWritten_) {
            style_ = italian ? batch::ItalianCsv : batch::CsvStyle{};
            WriteHeader();
        }
        std::vector<const std::string*> figures;
        for (const auto& [name, text] : fields)
            figures.push_back(&text);
        mark_.Observe(figures);
        Question question;
        std::string refusal = columnError_.empty() ? ReadQuestion(fields, mark_, question) : columnError_;
        std::string out = text::FormatInteger(line);
        const char sep = style_.separator;
        if (!refusal.empty()) {
            refused_ = true;
            out.append(11, sep);
            batch::AppendCsvField(out, refusal);
        } else {
            const stats::PowerScenario& s = question.scenario;
            const bool difference = s.test == stats::PowerTest::Difference;
            const Answer answer = Solve(question, style_.decimal);
            out += sep;
            out += difference ? "difference" : "deficit";
            out += sep;
            batch::AppendCsvNumber(out, s.effectX, style_);
            out += sep;
            if (difference)
                batch::AppendCsvNumber(out, s.effectY, style_);
            out += sep;
            if (difference)
                batch::AppendCsvNumber(out, s.rho, style_);
            out += sep;
            batch::AppendCsvNumber(out, s.alpha, style_);
            out += sep;
            out += static_cast<char>('0' + s.tails);
            out += sep;
            out += s.model == stats::CaseModel::Fixed ? "fixed" : "random";
            out += sep;
            if (answer.n > 0) {
                out += text::FormatInteger(answer.n);
                out += sep;
                batch::AppendCsvNumber(out, answer.power, style_);
            } else {
                out += sep;
            }
            out += sep;
            batch::AppendCsvNumber(out, answer.limit, style_);
            out += sep;
            batch::AppendCsvField(out, answer.note);
        }
        out += '\n';
        Write(out);
    }

    // The input's header: the columns it names, and the first unknown one.
    void SetColumns(const std::vector<std::string>& header)
    {
        columns_.clear();
        for (const std::string& raw : header) {
            std::string name;
            for (char c : raw)
                if (c != ' ')
                    name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            bool known = false;
            for (const char* column : Columns)
                known = known || name == column;
            if (!known && !name.empty() && columnError_.empty())
                columnError_ = batch::Quoted(raw) + ": colonna sconosciuta (le colonne sono test, effect_x, "
                               "effect_y, r, n, target_power, alpha, tails, case).";
            columns_.push_back(name);
        }
    }
    const std::vector<std::string>& ColumnNames() const { return columns_; }

    int Finish()
    {
        if (!headerWritten_)
            WriteHeader();
        if (!failed_ && !output_.Flush())
            failed_ = true;
        if (failed_) {
            batch::Complain(messages_, ProgramName, output_.Error());
            return batch::ExitFailed;
        }
        return refused_ ? batch::ExitRefused : batch::ExitDone;
    }

private:
    void WriteHeader()
    {
        headerWritten_ = true;
        std::string line(Header);
        if (style_.separator != ',')
            for (char& c : line)
                if (c == ',')
                    c = style_.separator;
        line += '\n';
        Write(line);
    }
    void Write(const std::string& bytes)
    {
        if (!failed_ && !output_.Write(bytes))
            failed_ = true;
    }

    batch::ByteSink& output_;
    batch::MessageSink& messages_;
    batch::CsvStyle style_;
    batch::DecimalMark mark_;
    std::vector<std::string> columns_;
    std::string columnError_;
    bool headerWritten_ = false;
    bool refused_ = false;
    bool failed_ = false;
};

bool HasDecimalComma(const std::map<std::string, std::string>& fields)
{
    for (const auto& [name, text] : fields)
        if (text.find(',') != std::string::npos && text.find('.') == std::string::npos && batch::ReadsAsEntryNumber(text))
            return true;
    return false;
}

}  // namespace

int Run(const Options& options, batch::ByteSource& input, std::string_view inputName, batch::ByteSink& output,
        batch::MessageSink& messages)
{
    PowerRun run(output, messages);
    if (!options.fields.empty()) {
        run.Row(1, options.fields, HasDecimalComma(options.fields));
        return run.Finish();
    }

    batch::CaseReader reader;
    bool headerSeen = false;
    bool noHeader = false;
    std::map<std::string, std::string> fields;
    const batch::CaseReader::Sink sink = [&](const batch::InputCase& row) {
        if (!headerSeen) {
            headerSeen = true;
            if (reader.Header().empty())
                noHeader = true;
            else
                run.SetColumns(reader.Header());
        }
        if (noHeader)
            return;
        fields.clear();
        const std::vector<std::string>& names = run.ColumnNames();
        for (std::size_t i = 0; i < row.fields.size() && i < names.size(); ++i)
            if (!names[i].empty())
                fields[names[i]] = row.fields[i];
        run.Row(row.line, fields, reader.Separator() == ';' || HasDecimalComma(fields));
    };
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const long got = input.Read(buffer.data(), buffer.size());
        if (got < 0) {
            batch::Complain(messages, ProgramName, "impossibile leggere " + std::string(inputName) + ": " + input.Error());
            run.Finish();
            return batch::ExitFailed;
        }
        if (got == 0)
            break;
        reader.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), sink);
        if (noHeader || reader.IsSpreadsheetFile())
            break;
    }
    if (!noHeader && !reader.IsSpreadsheetFile())
        reader.Finish(sink);
    if (reader.IsSpreadsheetFile()) {
        batch::Complain(messages, ProgramName, std::string(inputName) + " \xC3\xA8 un file di foglio di calcolo "
                        "(.xlsx, .ods o .xls), non un CSV: salvalo come CSV (vedi --help)");
        return batch::ExitFailed;
    }
    if (noHeader) {
        batch::Complain(messages, ProgramName, std::string(inputName) + ": manca la riga di intestazione che nomina "
                        "le colonne (test, effect_x, ...; vedi --help)");
        return batch::ExitFailed;
    }
    return run.Finish();
}

}  // namespace power
