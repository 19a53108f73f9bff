#pragma once
// The batch command's unit of work: a run of consecutive cases. The reading
// thread fills a block, running the entry rules (which must stay on that
// thread); any thread then completes it (the test itself and the output
// bytes); blocks are written back in input order. A block is sized so that
// its work is worth handing to another thread, yet small enough that a few
// of them in flight bound the memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "command/csv_reader.h"

namespace batch {

// What the batch command writes: CSV rows in a style, with the columns of
// the analyses `written`, or the results window's reports under reportTitle
// with the regional decimal separator. `computed` is `written` with what
// those analyses need (WithNeeds).
struct OutputFormat {
    bool report = false;
    std::string reportTitle;
    char decimalSeparator = '.';
    command::CsvStyle csv;
    AnalysisSet written = {AnalysisId::Test};
    AnalysisSet computed = {AnalysisId::Test};
    AnalysisSettings settings;
};

class CaseBlock {
public:
    // Appends a case, its entries read by evaluator (on the thread that reads
    // the input). The format says which analyses Complete will compute,
    // whose costs weigh on the block's size.
    void Add(const command::InputRow& c, CaseEvaluator& evaluator, const OutputFormat& format);
    bool Empty() const { return size_ == 0; }
    // Enough work for one hand-over.
    bool Full() const;

    // Computes the analyses of the cases whose entries were accepted, in the
    // table's order, and writes the block's output: one CSV row
    // per case; or one block per case, each starting with the separator line
    // (see Output): the report of a computed case (its identifier, if any,
    // as the note), and for a refused case a block that names its input line
    // and gives the warning, which also goes to Messages() as a "riga N:
    // warning" message. Touches nothing outside the block and format: safe
    // on any thread.
    void Complete(const OutputFormat& format);

    // The bytes for standard output. For reports, pass `first` when no
    // report has been written before this block's: the separator line that
    // goes between reports is then left out.
    std::string_view Output(bool first) const;
    bool HasReport() const { return firstLineEnd_ != std::string::npos; }
    // The messages for standard error, one line each.
    const std::string& Messages() const { return messages_; }
    bool AnyRefused() const { return refused_; }
    long long Cases() const { return static_cast<long long>(size_); }
    // The input's bytes up to the end of the block's last case.
    std::uint64_t InputEnd() const { return inputEnd_; }

    // Empties the block for reuse, keeping its storage.
    void Clear();

private:
    struct Case {
        long long line = 0;
        bool accepted = false;
        CaseOutcome outcome;
    };

    std::vector<Case> cases_;  // the first size_ are in use
    std::size_t size_ = 0;
    std::size_t cost_ = 0;  // about a microsecond a unit
    std::uint64_t inputEnd_ = 0;
    std::string output_;
    std::string messages_;
    std::size_t firstLineEnd_ = std::string::npos;
    bool refused_ = false;
};

} // namespace batch
