// nalf_it-batch: the worksheet's discrepancy test for every case of a
// delimited text file, as CSV or as the results window's reports. Reads and
// writes in chunks, so the input's size does not matter; the cases are
// evaluated on several threads, in blocks, and written in input order.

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
#include <vector>

#include "rules/program_strings.h"
#include "batch/batch_output.h"
#include "batch/case_block.h"
#include "batch/case_evaluation.h"
#include "batch/case_reader.h"
#include "batch/ordered_workers.h"
#include "batch/options.h"
#include "batch/progress_line.h"
#include "platform/console.h"
#include "platform/system_locale.h"
#include "text/code_page.h"

namespace {

using batch::ProgramName;

constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;

// The output is passed on in chunks of about this size.
constexpr std::size_t FlushSize = 1 << 16;

// Standard error: one message per call, after clearing the progress line
// while one is shown.
class Messages {
public:
    void Write(std::string_view text)
    {
        if (progress_)
            progress_->Message(text);
        else
            std::fwrite(text.data(), 1, text.size(), stderr);
    }
    void Complain(const std::string& message) { Write(std::string(ProgramName) + ": " + message + "\n"); }
    void ShowProgress(batch::ProgressLine* progress) { progress_ = progress; }

private:
    batch::ProgressLine* progress_ = nullptr;
};

// Standard output through a buffer; every write is checked.
class Output {
public:
    explicit Output(Messages& messages) : messages_(messages) {}

    bool Write(std::string_view bytes)
    {
        buffer_.append(bytes);
        return buffer_.size() < FlushSize || Flush();
    }
    bool Close() { return Flush() && (std::fflush(stdout) == 0 || Fail()); }

private:
    bool Flush()
    {
        if (!buffer_.empty()
            && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size())
            return Fail();
        buffer_.clear();
        return true;
    }
    bool Fail()
    {
        const int error = errno;
        messages_.Complain(std::string("cannot write standard output: ") + std::strerror(error));
        return false;
    }

    Messages& messages_;
    std::string buffer_;
};

// A name from the command line, quoted, as UTF-8 like every message.
std::string Quoted(std::string_view name)
{
    std::string buffer;
    return "'" + std::string(text::AsUtf8(name, buffer)) + "'";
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
    if (!platform::IsTerminal(fileno(stderr)) || platform::IsTerminal(fileno(stdout))
        || platform::IsTerminal(fd))
        return nullptr;
    return std::make_unique<batch::ProgressLine>(stderr, platform::TerminalColumns(fileno(stderr)),
                                                 platform::RegularFileBytesLeft(fd), ProgressAfter());
}

unsigned DefaultJobs()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 1 ? 1 : cores > batch::MaxJobs ? batch::MaxJobs : cores;
}

} // namespace

int main(int argc, char** argv)
{
    // The CSV, the CR LF of the reports and the input's line ends pass as bytes.
    platform::UseBinaryStandardStreams();
    Messages messages;
    batch::Options options;
    const std::string usageError = batch::ParseOptions(std::vector<std::string_view>(argv + 1, argv + argc), options);
    if (!usageError.empty()) {
        messages.Complain(usageError);
        return ExitUsage;
    }
    if (options.help) {
        const std::string_view usage = batch::UsageText();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : ExitUsage;
    }

    const bool fromStdin = options.file == "-";
    const std::string inputName = fromStdin ? "standard input" : Quoted(options.file);
    std::FILE* input = fromStdin ? stdin : std::fopen(options.file.c_str(), "rb");
    if (!input) {
        const int error = errno;
        messages.Complain("cannot open " + inputName + ": " + std::strerror(error));
        return ExitUsage;
    }

    SetProgramStrings();
    batch::OutputFormat format;
    format.report = options.report;
    format.reportTitle = ProgramTitle;
    format.decimalSeparator = platform::SystemDecimalSeparator();
    format.estimates = options.estimates;
    format.level = options.level;
    batch::CaseEvaluator evaluator(format.decimalSeparator, options.decimal, options.idColumn);
    batch::CaseReader reader;

    Output out(messages);
    // The CSV header comes with the first row, or at the end of an input read
    // whole: an input that cannot be read at all writes nothing.
    bool headerDue = !options.report;
    std::string csvHeader;
    bool reportWritten = false;
    bool refused = false;
    bool writeFailed = false;
    long long casesWritten = 0;
    const int fd = fileno(input);
    const std::unique_ptr<batch::ProgressLine> progress = StartProgress(fd);
    messages.ShowProgress(progress.get());
    const auto writeBlock = [&](const batch::CaseBlock& block) {
        if (writeFailed)
            return;
        refused = refused || block.AnyRefused();
        if (!block.Messages().empty())
            messages.Write(block.Messages());
        casesWritten += block.Cases();
        if (progress)
            progress->Advance(casesWritten, block.InputEnd());
        if (headerDue)
            writeFailed = !out.Write(csvHeader);
        headerDue = false;
        writeFailed = writeFailed || !out.Write(block.Output(!reportWritten));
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
    // The CSV's style, chosen once the first case is read (or the input has
    // ended without one) and before any block is completed: the Italian one
    // when the input is written the Italian way (semicolons between the
    // fields, or decimal commas), unless --output-decimal says otherwise.
    bool styleChosen = false;
    const auto chooseStyle = [&] {
        if (styleChosen)
            return;
        styleChosen = true;
        char mark = options.outputDecimal;
        if (mark == '\0')
            mark = reader.Separator() == ';' || evaluator.DecimalMarkSeen() == ',' ? ',' : '.';
        format.csv = mark == ',' ? batch::ItalianCsv : batch::CsvStyle{};
        format.csv.id = options.idColumn > 0;
        const std::vector<std::string>& names = reader.Header();
        const auto at = static_cast<std::size_t>(options.idColumn - 1);
        const bool named = options.idColumn > 0 && at < names.size() && !names[at].empty();
        csvHeader = batch::CsvHeaderLine(format.csv, format.estimates, named ? names[at] : "id");
    };
    const batch::CaseReader::Sink onCase = [&](const batch::InputCase& c) {
        block->Add(c, evaluator, format.estimates);
        chooseStyle();
        if (block->Full())
            submit();
    };

    std::array<char, 1 << 16> chunk;
    bool readFailed = false;
    const auto refuseSpreadsheet = [&] {
        if (!reader.IsSpreadsheetFile())
            return false;
        messages.Complain(inputName + " is a spreadsheet file (.xlsx, .ods or .xls), not CSV text: "
                          "save the sheet as CSV (File > Save As, or Salva con nome, type CSV) and "
                          "give that file (see --help)");
        readFailed = true;
        return true;
    };
    while (!writeFailed) {
        const long n = platform::ReadSome(fd, chunk.data(), chunk.size());
        if (n < 0) {
            const int error = errno;
            messages.Complain("cannot read " + inputName + ": " + std::strerror(error));
            readFailed = true;
            break;
        }
        if (n == 0)
            break;
        reader.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)), onCase);
        if (refuseSpreadsheet())
            break;
        // What has arrived goes to work now, however slowly the input comes.
        submit();
    }
    if (!readFailed && !writeFailed) {
        reader.Finish(onCase);
        refuseSpreadsheet();
    }
    // After a read error the cases before it are still written.
    if (!writeFailed) {
        submit();
        workers.Drain(writeBlock);
    }
    if (!readFailed && !writeFailed && headerDue) {
        chooseStyle();
        writeFailed = !out.Write(csvHeader);
    }
    if (!fromStdin)
        std::fclose(input);
    if (progress)
        progress->Stop();
    messages.ShowProgress(nullptr);

    if (writeFailed || !out.Close() || readFailed)
        return ExitUsage;
    return refused ? ExitRefused : 0;
}
