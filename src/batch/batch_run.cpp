#include "batch/batch_run.h"

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "batch/batch_output.h"
#include "batch/case_block.h"
#include "batch/case_evaluation.h"
#include "batch/control_sample_input.h"
#include "batch/ordered_workers.h"
#include "command/csv_reader.h"
#include "command/read_loop.h"
#include "rules/program_strings.h"

namespace batch {
namespace {

// The blocks in flight per worker: the most any analysis computed asks for.
unsigned Window(AnalysisSet computed)
{
    int window = 1;
    for (const Analysis& analysis : Analyses())
        if (computed.Has(analysis.id) && analysis.window > window)
            window = analysis.window;
    return static_cast<unsigned>(window);
}

// What a worker does with a block: the analyses and the output bytes.
struct CompleteBlock {
    const OutputFormat* format;
    void operator()(CaseBlock& block) const { block.Complete(*format); }
};

// One run: the input read in chunks, the cases gathered into blocks on this
// thread (the entry rules keep the input's decimal mark), the blocks
// completed by the workers and written back in input order.
class BatchRun {
public:
    BatchRun(const Options& options, const ControlSetup* controls, command::ByteSource& input,
             std::string_view inputName, command::ByteSink& output, command::MessageSink& messages,
             char decimalSeparator);
    int Execute();

private:
    void TakeCase(const command::InputRow& c);
    void SubmitBlock();
    void WriteBlock(const CaseBlock& block);
    void ChooseStyle();
    void WriteOutput(std::string_view bytes);
    bool MapPatientColumns();
    void Complain(const std::string& message) { command::Complain(messages_, Program.name, message); }

    const Options& options_;
    const ControlSetup* controls_;  // with --controls
    normative::PatientColumns columns_;
    bool columnsMapped_ = false;
    command::ByteSource& input_;
    const std::string inputName_;
    command::ByteSink& output_;
    command::MessageSink& messages_;

    OutputFormat format_;
    CaseEvaluator evaluator_;
    command::CsvReader reader_;
    const unsigned jobs_;
    OrderedWorkers<CaseBlock, CompleteBlock> workers_;
    std::unique_ptr<CaseBlock> block_;  // the block being filled

    // The CSV's style is chosen once the first case is read (or the input
    // has ended without one) and before any block is completed.
    bool styleChosen_ = false;
    // The CSV header comes with the first block written, or at the end of an
    // input read whole: an input that cannot be read at all writes nothing.
    bool headerDue_;
    std::string csvHeader_;
    bool reportWritten_ = false;  // a report is out: the next starts with the separator line
    bool refused_ = false;
    bool readFailed_ = false;
    bool writeFailed_ = false;
    long long casesWritten_ = 0;
};

BatchRun::BatchRun(const Options& options, const ControlSetup* controls, command::ByteSource& input,
                   std::string_view inputName, command::ByteSink& output, command::MessageSink& messages,
                   char decimalSeparator)
    : options_(options),
      controls_(controls),
      input_(input),
      inputName_(inputName),
      output_(output),
      messages_(messages),
      format_{options.report, rules::ProgramTitle, decimalSeparator, {},
              options.analyses, WithNeeds(options.analyses), options.settings},
      evaluator_(decimalSeparator, options.decimal, options.idColumn),
      jobs_(options.jobs ? options.jobs : DefaultJobs()),
      // With one job this thread evaluates the cases itself. The window keeps
      // every worker busy while the oldest block is still running; an
      // analysis whose time varies much from case to case asks for a wider
      // one (Analysis::window).
      workers_(jobs_ > 1 ? jobs_ : 0, Window(format_.computed) * jobs_ + 2, CompleteBlock{&format_}),
      block_(workers_.Acquire()),
      headerDue_(!options.report)
{
    format_.settings.controls = controls;
}

int BatchRun::Execute()
{
    const command::CsvReader::Sink onCase = [this](const command::InputRow& c) { TakeCase(c); };
    // What has arrived goes to work after each chunk, however slowly the
    // input comes.
    const auto afterChunk = [this] {
        SubmitBlock();
        return !writeFailed_ && !readFailed_;
    };
    const command::ReadEnd end =
        command::ReadRows(input_, inputName_, reader_, onCase, afterChunk, messages_, Program.name);
    readFailed_ = readFailed_ || end == command::ReadEnd::Failed || end == command::ReadEnd::Spreadsheet;
    // A patients' header without a case still has its columns checked.
    if (!readFailed_ && !writeFailed_)
        MapPatientColumns();
    // After a read error the cases before it are still written.
    if (!writeFailed_) {
        SubmitBlock();
        workers_.Drain([this](const CaseBlock& block) { WriteBlock(block); });
    }
    if (!readFailed_ && !writeFailed_ && headerDue_) {
        ChooseStyle();
        WriteOutput(csvHeader_);
    }
    if (!writeFailed_ && !output_.Flush()) {
        writeFailed_ = true;
        Complain(output_.Error());
    }
    if (writeFailed_ || readFailed_)
        return command::ExitFailed;
    return refused_ ? command::ExitRefused : command::ExitDone;
}

void BatchRun::TakeCase(const command::InputRow& c)
{
    if (readFailed_ || !MapPatientColumns())
        return;
    block_->Add(c, evaluator_, format_);
    ChooseStyle();
    if (block_->Full())
        SubmitBlock();
}

void BatchRun::SubmitBlock()
{
    if (block_->Empty())
        return;
    workers_.Submit(std::move(block_), [this](const CaseBlock& block) { WriteBlock(block); });
    block_ = workers_.Acquire();
    block_->Clear();
}

void BatchRun::WriteBlock(const CaseBlock& block)
{
    if (writeFailed_)
        return;
    refused_ = refused_ || block.AnyRefused();
    if (!block.Messages().empty())
        messages_.Write(block.Messages());
    casesWritten_ += block.Cases();
    messages_.Progress(casesWritten_, block.InputEnd());
    if (headerDue_) {
        headerDue_ = false;
        WriteOutput(csvHeader_);
    }
    WriteOutput(block.Output(!reportWritten_));
    reportWritten_ = reportWritten_ || block.HasReport();
}

// The Italian style when the input is written the Italian way (semicolons
// between the fields, or decimal commas), unless --output-decimal says
// otherwise.
void BatchRun::ChooseStyle()
{
    if (styleChosen_)
        return;
    styleChosen_ = true;
    char mark = options_.outputDecimal;
    if (mark == '\0')
        mark = reader_.Separator() == ';' || evaluator_.DecimalMarkSeen() == ',' ? ',' : '.';
    format_.csv = mark == ',' ? command::ItalianCsv : command::CsvStyle{};
    format_.csv.id = controls_ ? columns_.id != normative::PatientColumns::NoColumn : options_.idColumn > 0;
    const std::vector<std::string>& names = reader_.Header();
    const auto at = controls_ ? columns_.id : static_cast<std::size_t>(options_.idColumn - 1);
    const bool named = format_.csv.id && at < names.size() && !names[at].empty();
    csvHeader_ = CsvHeaderLine(format_.csv, format_.written, named ? names[at] : "id");
}

// With a control sample, the patients' columns from the header, once: true
// when they are all there (or there is no control sample); otherwise the run
// fails, before any output.
bool BatchRun::MapPatientColumns()
{
    if (!controls_ || columnsMapped_)
        return true;
    columnsMapped_ = true;
    const auto mapped = normative::MapPatientColumns(reader_.Header(), controls_->choice.tasks,
                                                     controls_->choice.covariates, options_.idColumnName);
    if (const auto* error = std::get_if<normative::ColumnError>(&mapped)) {
        Complain(inputName_ + ": " + normative::ErrorText(*error));
        readFailed_ = true;
        return false;
    }
    columns_ = std::get<normative::PatientColumns>(mapped);
    evaluator_.UseControls(*controls_, columns_);
    return true;
}

void BatchRun::WriteOutput(std::string_view bytes)
{
    if (writeFailed_ || output_.Write(bytes))
        return;
    writeFailed_ = true;
    Complain(output_.Error());
}

} // namespace

int Run(const Options& options, command::ByteSource& input, std::string_view inputName, command::ByteSink& output,
        command::MessageSink& messages, char decimalSeparator)
{
    rules::SetProgramStrings();
    BatchRun run(options, nullptr, input, inputName, output, messages, decimalSeparator);
    return run.Execute();
}

int Run(const Options& options, command::ByteSource& controls, std::string_view controlsName,
        command::ByteSource& input, std::string_view inputName, command::ByteSink& output,
        command::MessageSink& messages, char decimalSeparator)
{
    rules::SetProgramStrings();
    auto setup = LoadControls(controls, controlsName, options);
    if (const auto* error = std::get_if<std::string>(&setup)) {
        command::Complain(messages, Program.name, *error);
        return command::ExitFailed;
    }
    BatchRun run(options, &std::get<ControlSetup>(setup), input, inputName, output, messages, decimalSeparator);
    return run.Execute();
}

unsigned DefaultJobs()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 1 ? 1 : cores > MaxJobs ? MaxJobs : cores;
}

} // namespace batch
