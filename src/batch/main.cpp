// nalf_it-batch: the worksheet's discrepancy test for every case of a
// delimited text file, as CSV or as the results window's reports. Reads and
// writes in chunks, so the input's size does not matter; the cases are
// evaluated on several threads, in blocks, and written in input order.

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "rules/program_strings.h"
#include "batch/batch_output.h"
#include "batch/case_block.h"
#include "batch/case_evaluation.h"
#include "batch/case_reader.h"
#include "batch/ordered_workers.h"
#include "batch/progress_line.h"
#include "platform/console.h"
#include "platform/system_locale.h"
#include "text/number_format.h"

namespace {

using batch::ProgramName;

constexpr std::string_view Usage =
    "Usage: nalf_it-batch [--report] [--jobs N] [FILE]\n"
    "       nalf_it-batch --estimates [--level L] [--jobs N] [FILE]\n"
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
    "  --report     write the results window's reports instead (Windows-1252,\n"
    "               CR LF, the decimal separator of the regional settings); the\n"
    "               warnings of refused cases go to standard error with their line\n"
    "               numbers\n"
    "  --estimates  add to the CSV, between percent_larger and error, how far each\n"
    "               task alone lies from the controls, with interval estimates\n"
    "               (below); not with --report\n"
    "  --level L    the confidence level of those intervals, a number with a point\n"
    "               strictly between 0 and 1 (default 0.95); only with --estimates\n"
    "  --jobs N     evaluate the cases on N threads (default: one per processor);\n"
    "               the output is the same for every N\n"
    "  --help       show this text\n"
    "\n"
    "The estimates' columns for task X (the y_ ones: the same for task Y), with n\n"
    "the sample size, r the correlation and intervals at the level L:\n"
    "  x_z_cc                 effect size: (score - control mean) / control SD\n"
    "  x_z_cc_lower           lower limit of the interval estimate of x_z_cc\n"
    "  x_z_cc_upper           upper limit of the interval estimate of x_z_cc\n"
    "  x_t                    modified t: x_z_cc / sqrt((n + 1) / n), n - 1 df\n"
    "  x_p_one_tailed         p of x_t in the direction of the case's deviation\n"
    "  x_p_two_tailed         two-tailed p of x_t, twice x_p_one_tailed\n"
    "  x_percent_below        percentage of controls below the case: 100 P(T <= x_t)\n"
    "  x_percent_below_lower  lower limit of the percentage's interval estimate\n"
    "  x_percent_below_upper  upper limit of the percentage's interval estimate\n"
    "  z_dcc                  effect size of X - Y: (x_z_cc - y_z_cc) / sqrt(2 - 2r)\n"
    "The intervals come from the noncentral t distribution with n - 1 df; the\n"
    "percentage's limits are those of z_cc through the normal distribution. The\n"
    "estimates are written as the other numbers are, and are accurate to about\n"
    "1e-12 relative.\n"
    "A refused case has them all empty too. A limit that cannot be computed (its\n"
    "noncentrality, near |z| sqrt(n), past about 65,000: |z| over 65 at n =\n"
    "999,999) is left empty, and the case's other columns are still written.\n"
    "\n"
    "When standard error is a terminal and the input and output are not, a run\n"
    "that lasts more than two seconds shows its progress on standard error: cases\n"
    "done, of about how many (estimated from the bytes read, when FILE or the\n"
    "redirected standard input is a regular file), cases per second, time left.\n"
    "NALF_BATCH_PROGRESS_AFTER_MS, when set, replaces the two seconds.\n"
    "\n"
    "Exit status: 0 when every case was computed, 1 when some case was refused,\n"
    "2 for a usage error or an unreadable input.\n";

constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;

constexpr unsigned MaxJobs = 256;

// The output is passed on in chunks of about this size.
constexpr std::size_t FlushSize = 1 << 16;

// The progress line while one is shown: messages then clear it first.
batch::ProgressLine* progressLine = nullptr;

void WriteStandardError(std::string_view text)
{
    if (progressLine)
        progressLine->Message(text);
    else
        std::fwrite(text.data(), 1, text.size(), stderr);
}

void Complain(const std::string& message)
{
    WriteStandardError(std::string(ProgramName) + ": " + message + "\n");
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
    bool estimates = false;
    bool levelGiven = false;
    double level = 0.95;
    unsigned jobs = 0;  // 0: one per processor
    std::string file = "-";
};

// The value of --jobs: a whole number from 1 to MaxJobs. False (after the
// message) otherwise.
bool ParseJobs(std::string_view text, unsigned& jobs)
{
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > MaxJobs) {
        Complain("invalid --jobs value " + Quoted(text) + ": a whole number from 1 to "
                 + text::FormatInteger(MaxJobs) + " (see --help)");
        return false;
    }
    jobs = value;
    return true;
}

// The value of --level: a number with a point strictly between 0 and 1,
// read whatever the locale. False (after the message) otherwise.
bool ParseLevel(std::string_view text, double& level)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !(value > 0 && value < 1)) {
        Complain("invalid --level value " + Quoted(text)
                 + ": a number with a point strictly between 0 and 1, such as 0.95 (see --help)");
        return false;
    }
    level = value;
    return true;
}

// Usage errors that lie in how options go together. False (after the
// message) on one.
bool CheckCombination(const Options& options)
{
    if (options.estimates && options.report) {
        Complain("option '--estimates' goes with the CSV, not with '--report' (see --help)");
        return false;
    }
    // A level without the estimates would be ignored without a word.
    if (options.levelGiven && !options.estimates) {
        Complain("option '--level' needs '--estimates' (see --help)");
        return false;
    }
    return true;
}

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
        } else if (!optionsEnded && arg == "--jobs") {
            if (i + 1 == argc) {
                Complain("option '--jobs' needs a value (see --help)");
                return false;
            }
            if (!ParseJobs(argv[++i], options.jobs))
                return false;
        } else if (!optionsEnded && arg.substr(0, 7) == "--jobs=") {
            if (!ParseJobs(arg.substr(7), options.jobs))
                return false;
        } else if (!optionsEnded && arg == "--estimates") {
            options.estimates = true;
        } else if (!optionsEnded && arg == "--level") {
            if (i + 1 == argc) {
                Complain("option '--level' needs a value (see --help)");
                return false;
            }
            if (!ParseLevel(argv[++i], options.level))
                return false;
            options.levelGiven = true;
        } else if (!optionsEnded && arg.substr(0, 8) == "--level=") {
            if (!ParseLevel(arg.substr(8), options.level))
                return false;
            options.levelGiven = true;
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
    return options.help || CheckCombination(options);
}

// Standard output through a buffer; every write is checked.
class Output {
public:
    std::string buffer;

    bool Write(std::string_view bytes)
    {
        buffer.append(bytes);
        return buffer.size() < FlushSize || Flush();
    }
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

// Reads up to size bytes; 0 at the end of the input, -1 on an error (errno).
long ReadSome(int fd, char* data, std::size_t size)
{
    while (true) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

// A run lasts this long before its progress shows.
std::chrono::milliseconds ProgressAfter()
{
    long long ms = 2000;
    if (const char* value = std::getenv("NALF_BATCH_PROGRESS_AFTER_MS")) {
        const std::string_view text = value;
        long long parsed = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (ec == std::errc() && end == text.data() + text.size() && parsed >= 0)
            ms = parsed;
    }
    return std::chrono::milliseconds(ms);
}

// The progress line for an input read from fd, when standard error is a
// terminal and neither standard output nor the input is (rows shown, or cases
// typed, on that terminal would run through it); nullptr otherwise. The share
// of the input done is measured in bytes, which costs nothing, rather than by
// counting the lines first, which would read a large file twice.
std::unique_ptr<batch::ProgressLine> StartProgress(int fd)
{
    if (!::isatty(STDERR_FILENO) || ::isatty(STDOUT_FILENO) || ::isatty(fd))
        return nullptr;
    std::uint64_t size = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= 0 && st.st_size > at)
            size = static_cast<std::uint64_t>(st.st_size - at);
    }
    return std::make_unique<batch::ProgressLine>(stderr, platform::TerminalColumns(STDERR_FILENO), size,
                                                 ProgressAfter());
}

unsigned DefaultJobs()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 1 ? 1 : cores > MaxJobs ? MaxJobs : cores;
}

} // namespace

int main(int argc, char** argv)
{
    // The CSV, the CR LF of the reports and the input's line ends pass as bytes.
    platform::UseBinaryStandardStreams();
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
    batch::OutputFormat format;
    format.report = options.report;
    format.reportTitle = ProgramTitle;
    format.decimalSeparator = platform::SystemDecimalSeparator();
    format.estimates = options.estimates;
    format.level = options.level;
    const std::string_view csvHeader = options.estimates ? batch::CsvHeaderWithEstimates : batch::CsvHeader;
    batch::CaseEvaluator evaluator(format.decimalSeparator);

    Output out;
    // The CSV header comes with the first row, or at the end of an input read
    // whole: an input that cannot be read at all writes nothing.
    bool headerDue = !options.report;
    bool reportWritten = false;
    bool refused = false;
    bool writeFailed = false;
    long long casesWritten = 0;
    const int fd = fileno(input);
    const std::unique_ptr<batch::ProgressLine> progress = StartProgress(fd);
    progressLine = progress.get();
    const auto writeBlock = [&](const batch::CaseBlock& block) {
        if (writeFailed)
            return;
        refused = refused || block.AnyRefused();
        if (!block.Messages().empty())
            WriteStandardError(block.Messages());
        casesWritten += block.Cases();
        if (progress)
            progress->Advance(casesWritten, block.InputEnd());
        if (headerDue)
            out.buffer.append(csvHeader);
        headerDue = false;
        writeFailed = !out.Write(block.Output(!reportWritten));
        reportWritten = reportWritten || block.HasReport();
    };

    // With one job the reading thread evaluates the cases itself. The window
    // keeps every worker busy while the oldest block is still running.
    const unsigned jobs = options.jobs ? options.jobs : DefaultJobs();
    const auto complete = [&format](batch::CaseBlock& block) { block.Complete(format); };
    batch::OrderedWorkers<batch::CaseBlock, decltype(complete)> workers(jobs > 1 ? jobs : 0, 2 * jobs + 2,
                                                                         complete);
    std::unique_ptr<batch::CaseBlock> block = workers.Acquire();
    const auto submit = [&] {
        if (block->Empty())
            return;
        workers.Submit(std::move(block), writeBlock);
        block = workers.Acquire();
        block->Clear();
    };
    const batch::CaseReader::Sink onCase = [&](const batch::InputCase& c) {
        block->Add(c, evaluator, format.estimates);
        if (block->Full())
            submit();
    };

    batch::CaseReader reader;
    std::array<char, 1 << 16> chunk;
    bool readFailed = false;
    while (!writeFailed) {
        const long n = ReadSome(fd, chunk.data(), chunk.size());
        if (n < 0) {
            const int error = errno;
            Complain("cannot read " + inputName + ": " + std::strerror(error));
            readFailed = true;
            break;
        }
        if (n == 0)
            break;
        reader.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)), onCase);
        // What has arrived goes to work now, however slowly the input comes.
        submit();
    }
    if (!readFailed && !writeFailed)
        reader.Finish(onCase);
    // After a read error the cases before it are still written.
    if (!writeFailed) {
        submit();
        workers.Drain(writeBlock);
    }
    if (!readFailed && !writeFailed && headerDue)
        out.buffer.append(csvHeader);
    if (!fromStdin)
        std::fclose(input);
    if (progress)
        progress->Stop();
    progressLine = nullptr;

    if (writeFailed || !out.Close() || readFailed)
        return ExitUsage;
    return refused ? ExitRefused : 0;
}
