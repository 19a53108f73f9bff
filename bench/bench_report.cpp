// The report builder and the batch command's work per case.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "batch/batch_output.h"
#include "support/string_report_target.h"
#include "batch/case_evaluation.h"
#include "command/csv_reader.h"
#include "rules/report.h"
#include "support/batch_cases.h"
#include "rules/entry_captions.h"

namespace {

const stats::DiscrepancyResult FirstExample{-2, 0.5, 2.5979718727653514, 19, 0.017661484383170833,
                                     0.008830742191585417, 0.8830742191585417};

std::array<rules::ReportEntry, 8> FirstExampleEntries()
{
    const char* texts[8] = {"100", "15", "50", "10", "0.6", "20", "70", "55"};
    std::array<rules::ReportEntry, 8> entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = {rules::EntryCaptions[i], texts[i], true};
    return entries;
}

// One report into an empty results text, with a two-line note.
void BM_AppendResultsReport(benchmark::State& state)
{
    const auto entries = FirstExampleEntries();
    const std::vector<std::string> note = {"Paziente 7, prima valutazione", "controlli del gruppo B"};
    for (auto _ : state) {
        StringReportTarget target;
        rules::AppendResultsReport(target, {"NALF_it.EXE: Vorpel", rules::NoteCaption, note, entries, FirstExample, ','});
        benchmark::DoNotOptimize(target.Text().data());
    }
}
BENCHMARK(BM_AppendResultsReport);

// One report as the batch command writes it: Windows-1252 bytes, CR LF.
void BM_ReportStream(benchmark::State& state)
{
    const auto entries = FirstExampleEntries();
    std::string out;
    for (auto _ : state) {
        out.clear();
        batch::ReportStream target(out);
        rules::AppendResultsReport(target, {"NALF_it.EXE: Vorpel", rules::NoteCaption, {}, entries, FirstExample, ','});
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ReportStream);

// One input line to one CSV row: reading, the entry rules, the test (n = 20)
// and the output, without the process's I/O.
void BM_BatchCsvLine(benchmark::State& state)
{
    const std::string line = "100,15,50,10,0.6,20,70,55\n";
    command::CsvReader reader;
    batch::CaseEvaluator evaluator('.');
    std::string out;
    const command::CsvReader::Sink onCase = [&](const command::InputRow& c) {
        batch::AppendCsvRow(out, c.line, batch::Evaluate(evaluator, c.fields));
    };
    for (auto _ : state) {
        out.clear();
        reader.Feed(line, onCase);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BatchCsvLine);

} // namespace
