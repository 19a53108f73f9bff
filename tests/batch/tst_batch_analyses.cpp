// The batch command's table of analyses: every combination of analyses
// gives rows with as many fields as the header, whatever the case (computed,
// refused, a part refused, a limit that cannot be computed) and the CSV's
// style; an analysis's needs are computed without their columns; the table
// is consistent (an option per analysis, no column twice, needs before,
// each setting an option some analysis takes).

#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "batch/analyses.h"
#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "command/csv_reader.h"
#include "batch/options.h"

namespace {

using batch::AnalysisId;
using batch::AnalysisSet;

// The analyses with an option, whose subsets a run may ask for.
const AnalysisId Optional[] = {AnalysisId::Estimates, AnalysisId::Bayes, AnalysisId::Verdict};

AnalysisSet Subset(unsigned bits)
{
    AnalysisSet set = {AnalysisId::Test};
    for (unsigned i = 0; i < std::size(Optional); ++i)
        if ((bits >> i) & 1u)
            set.Add(Optional[i]);
    return set;
}

// "test --estimates ...": the analyses of a set, by their options.
QByteArray Describe(AnalysisSet set)
{
    QByteArray text = "test";
    for (const batch::Analysis& analysis : batch::Analyses())
        if (!analysis.option.empty() && set.Has(analysis.id))
            text += ' ' + QByteArray(analysis.option.data(), qsizetype(analysis.option.size()));
    return text;
}

// The case read from fields and computed as a run computes it.
batch::CaseOutcome Outcome(const std::vector<std::string>& fields, AnalysisSet written, int idColumn)
{
    batch::CaseEvaluator evaluator('.', '\0', idColumn);
    batch::CaseOutcome outcome;
    if (evaluator.ReadEntries(fields, outcome))
        batch::ComputeAnalyses(outcome, batch::WithNeeds(written), batch::AnalysisSettings{});
    return outcome;
}

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    command::SplitFields(line.substr(0, line.size() - 1), separator, fields);
    return fields;
}

} // namespace

class TestBatchAnalyses : public QObject {
    Q_OBJECT
private slots:
    void rowsMatchTheHeader_data();
    void rowsMatchTheHeader();
    void needsComputedNotWritten();
    void tableIsConsistent();
};

void TestBatchAnalyses::rowsMatchTheHeader_data()
{
    QTest::addColumn<unsigned>("bits");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("italian");
    QTest::addColumn<bool>("id");

    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"computed", "100,15,50,10,0.6,20,70,55"},
        {"refused by the entry rules", "100,0,50,10,0.6,20,70,55"},
        {"three controls: the Bayesian part refused", "0,1,0,1,0.5,3,-2,-1"},
        {"an estimate's limit not computable", "0,1,0,1,0.5,999999,-70,0"},
        {"too many fields", "0,1,0,1,0.5,20,-2,-1,7,8"},
    };
    for (unsigned bits = 0; bits < (1u << std::size(Optional)); ++bits)
        for (const auto& c : cases)
            for (const bool italian : {false, true})
                for (const bool id : {false, true})
                    QTest::addRow("%s, %s%s%s", Describe(Subset(bits)).constData(), c.name,
                                  italian ? ", Italian" : "", id ? ", with an identifier" : "")
                        << bits << QByteArray(c.line) << italian << id;
}

void TestBatchAnalyses::rowsMatchTheHeader()
{
    QFETCH(unsigned, bits);
    QFETCH(QByteArray, line);
    QFETCH(bool, italian);
    QFETCH(bool, id);

    const AnalysisSet written = Subset(bits);
    command::CsvStyle style = italian ? command::ItalianCsv : command::CsvStyle{};
    style.id = id;
    std::vector<std::string> fields = Split(line.toStdString() + '\n', ',');
    if (id)
        fields.insert(fields.begin(), "case 1");
    const batch::CaseOutcome outcome = Outcome(fields, written, id ? 1 : 0);

    const std::vector<std::string> header = Split(batch::CsvHeaderLine(style, written), style.separator);
    std::string row;
    batch::AppendCsvRow(row, 1, outcome, written, style);
    QCOMPARE(row.back(), '\n');
    const std::vector<std::string> cells = Split(row, style.separator);
    QCOMPARE(cells.size(), header.size());
    QCOMPARE(header.back(), std::string("error"));
    if (id)
        QCOMPARE(cells[1], std::string("case 1"));
    // A refused case, or one with a part refused, says why in error.
    QCOMPARE(cells.back().empty(), outcome.computed && outcome.note.empty());
}

// The verdict reads the estimates: asking for it alone computes them, and
// writes the verdict's column only.
void TestBatchAnalyses::needsComputedNotWritten()
{
    const AnalysisSet verdict = {AnalysisId::Test, AnalysisId::Verdict};
    QCOMPARE(batch::WithNeeds(verdict), (AnalysisSet{AnalysisId::Test, AnalysisId::Estimates, AnalysisId::Verdict}));
    QCOMPARE(batch::WithNeeds({AnalysisId::Test}), AnalysisSet{AnalysisId::Test});

    // z = -4 against 20 controls on X: a deficit, the difference significant.
    const batch::CaseOutcome outcome = Outcome({"0", "1", "0", "1", "0.5", "20", "-4", "0.5"}, verdict, 0);
    QVERIFY(outcome.computed);
    QVERIFY(outcome.results.verdict.has_value());
    QVERIFY(outcome.results.estimates.x.pOneTailed > 0);
    std::string row;
    batch::AppendCsvRow(row, 1, outcome, verdict);
    QCOMPARE(Split(row, ',').size(), std::size_t(1 + 7 + 1 + 1));
    QVERIFY(row.find("dissociazione classica") != std::string::npos);
}

void TestBatchAnalyses::tableIsConsistent()
{
    // The analyses a run asks for by their options, with the test; and the
    // control sample's with covariates or one task, which --controls' options
    // choose (batch/control_options.h) and which have no option of their
    // own: a run writes analyses of one family, so no column twice in one.
    std::set<std::string_view> columns = {"line", "id", "error"};
    std::set<std::string_view> controlColumns = {"line", "id", "error"};
    std::set<std::string_view> options;
    std::size_t index = 0;
    for (const batch::Analysis& analysis : batch::Analyses()) {
        QCOMPARE(static_cast<std::size_t>(analysis.id), index++);
        QCOMPARE(&batch::AnalysisOf(analysis.id), &analysis);
        const bool optioned = analysis.id == AnalysisId::Test || !analysis.option.empty();
        for (const std::string_view column : analysis.columns)
            QVERIFY2((optioned ? columns : controlColumns).insert(column).second, column.data());
        for (const AnalysisId need : analysis.needs)
            QVERIFY(static_cast<std::size_t>(need) < static_cast<std::size_t>(analysis.id));
        if (analysis.option.empty())
            continue;
        QVERIFY(options.insert(analysis.option).second);
        // Its option asks for it alone (and the test).
        batch::Options parsed;
        QCOMPARE(batch::ParseOptions({analysis.option}, parsed), std::string());
        AnalysisSet expected = {AnalysisId::Test};
        expected.Add(analysis.id);
        QCOMPARE(parsed.analyses, expected);
        // --help describes it.
        QVERIFY(batch::UsageText().find(analysis.optionHelp) != std::string_view::npos);
    }
    // Each setting is an option of its own that some analysis takes, and
    // only those analyses' names are settings.
    std::set<std::string_view> taken;
    for (const batch::Analysis& analysis : batch::Analyses())
        taken.insert(analysis.settings.begin(), analysis.settings.end());
    std::set<std::string_view> settings;
    for (const batch::SettingOption& option : batch::SettingOptions()) {
        QVERIFY2(settings.insert(option.name).second, option.name.data());
        QVERIFY2(!options.count(option.name), option.name.data());
        QVERIFY(batch::UsageText().find(option.help) != std::string_view::npos);
    }
    QCOMPARE(taken, settings);
}

QTEST_APPLESS_MAIN(TestBatchAnalyses)
#include "tst_batch_analyses.moc"
