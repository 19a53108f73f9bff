// nalf_it-batch: the worksheet's discrepancy test for every case of a
// delimited text file, as CSV or as the results window's reports. Reads and
// writes in chunks, so the input's size does not matter.

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/program.h"
#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "batch/case_reader.h"
#include "platform/system_locale.h"
#include "text/number_format.h"
#include "worksheet/entry_captions.h"

namespace {

constexpr const char* ProgramName = "nalf_it-batch";

constexpr std::string_view Usage =
    "Usage: nalf_it-batch [--report] [FILE]\n"
    "Runs the discrepancy test on every case of FILE, or of standard input when\n"
    "FILE is absent or '-'.\n"
    "\n"
    "Input: one case per line, eight fields in the worksheet's order: control\n"
    "mean X, control SD X, control mean Y, control SD Y, correlation, sample size,\n"
    "patient's score X, patient's score Y. Fields are separated by commas,\n"
    "semicolons or tabs (the first of them in the first line decides), may be\n"
    "quoted with double quotes, and take the point as decimal separator. A first\n"
    "line is a header when none of its fields is a number and one holds a letter.\n"
    "Lines end with LF, CR LF or CR alone. Empty lines are skipped; empty fields\n"
    "after the eighth are ignored. Each line is read as UTF-8 when it is valid\n"
    "UTF-8, otherwise as Windows-1252; the CSV and the messages are UTF-8.\n"
    "\n"
    "Output: CSV with the header\n"
    "  line,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,error\n"
    "where line is the input line, numbers are in their shortest exact form and a\n"
    "refused case has no numbers but the worksheet's warning, or a warning that a\n"
    "result would not be a finite number (figures too large, SDs too small).\n"
    "\n"
    "  --report  write the results window's reports instead (Windows-1252, CR LF,\n"
    "            the decimal separator of the regional settings); the warnings of\n"
    "            refused cases go to standard error with their line numbers\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 when every case was computed, 1 when some case was refused,\n"
    "2 for a usage error or an unreadable input.\n";

constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;

// The output is passed on in chunks of about this size.
constexpr std::size_t FlushSize = 1 << 16;

void Complain(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", ProgramName, message.c_str());
}

// A name from the command line, quoted, as UTF-8 like every message.
std::string Quoted(std::string_view name)
{
    std::string buffer;
    return "'" + std::string(batch::AsUtf8(name, buffer)) + "'";
}

struct Options {
    bool report = false;
    bool help = false;
    std::string file = "-";
};

// False (after the message) on a usage error.
bool ParseArguments(int argc, char** argv, Options& options)
{
    bool haveFile = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            options.help = true;
        } else if (!optionsEnded && arg == "--report") {
            options.report = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            Complain("unknown option " + Quoted(arg) + " (see --help)");
            return false;
        } else if (haveFile) {
            Complain("unexpected argument " + Quoted(arg) + ": one FILE at most (see --help)");
            return false;
        } else {
            options.file = arg;
            haveFile = true;
        }
    }
    return true;
}

// Standard output through a buffer the caller fills; every write is checked.
class Output {
public:
    std::string buffer;

    bool FlushIfFull() { return buffer.size() < FlushSize || Flush(); }
    bool Flush()
    {
        if (!buffer.empty()
            && std::fwrite(buffer.data(), 1, buffer.size(), stdout) != buffer.size())
            return Fail();
        buffer.clear();
        return true;
    }
    bool Close() { return Flush() && (std::fflush(stdout) == 0 || Fail()); }

private:
    bool Fail()
    {
        const int error = errno;
        Complain(std::string("cannot write standard output: ") + std::strerror(error));
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options))
        return ExitUsage;
    if (options.help) {
        std::fwrite(Usage.data(), 1, Usage.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : ExitUsage;
    }

    const bool fromStdin = options.file == "-";
    const std::string inputName = fromStdin ? "standard input" : Quoted(options.file);
    std::FILE* input = fromStdin ? stdin : std::fopen(options.file.c_str(), "rb");
    if (!input) {
        const int error = errno;
        Complain("cannot open " + inputName + ": " + std::strerror(error));
        return ExitUsage;
    }

    SetProgramStrings();
    const char separator = platform::SystemDecimalSeparator();
    batch::CaseEvaluator evaluator(separator);

    Output out;
    batch::ReportStream report(out.buffer);
    // The CSV header comes with the first row, or at the end of an input read
    // whole: an input that cannot be read at all writes nothing.
    bool headerDue = !options.report;
    const auto writeHeader = [&] {
        if (headerDue)
            out.buffer.append(batch::CsvHeader);
        headerDue = false;
    };

    bool refused = false;
    bool writeFailed = false;
    const batch::CaseReader::Sink onCase = [&](const batch::InputCase& c) {
        if (writeFailed)
            return;
        const batch::CaseOutcome outcome = evaluator.Evaluate(c.fields);
        refused = refused || !outcome.computed;
        if (!options.report) {
            writeHeader();
            batch::AppendCsvRow(out.buffer, c.line, outcome);
        } else if (outcome.computed) {
            std::array<ReportEntry, 8> entries;
            for (std::size_t i = 0; i < entries.size(); ++i)
                entries[i] = {EntryCaptions[i], c.fields[i], true};
            AppendResultsReport(report, ProgramTitle, NoteCaption, {}, entries, outcome.result,
                                separator);
        } else {
            Complain("line " + text::FormatInteger(c.line) + ": " + batch::OneLine(outcome.warning));
        }
        writeFailed = !out.FlushIfFull();
    };

    batch::CaseReader reader;
    std::array<char, 1 << 16> chunk;
    bool readFailed = false;
    while (!writeFailed) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), input);
        const int error = errno;
        reader.Feed(std::string_view(chunk.data(), n), onCase);
        if (n < chunk.size()) {
            if (std::ferror(input)) {
                Complain("cannot read " + inputName + ": " + std::strerror(error));
                readFailed = true;
            }
            break;
        }
    }
    if (!readFailed && !writeFailed) {
        reader.Finish(onCase);
        writeHeader();
    }
    if (!fromStdin)
        std::fclose(input);

    // After a read error the cases before it are still written.
    if (writeFailed || !out.Close() || readFailed)
        return ExitUsage;
    return refused ? ExitRefused : 0;
}
