// The batch command's options read in the same process: what each spelling
// sets, and the usage error each mistake gives.

#include <QTest>

#include <string>
#include <string_view>
#include <vector>

#include "batch/options.h"

namespace {

// The options as one line, every field named, so a row shows all of them.
QByteArray Describe(const batch::Options& o)
{
    // mark shows a decimal mark as its one character, and a zero character, meaning no mark was
    // chosen, as "auto". So a parsed ',' reads "decimal=," and the default reads "decimal=auto".
    const auto mark = [](char c) { return c ? QByteArray(1, c) : QByteArray("auto"); };
    // Fields come in a fixed order with single spaces, and file comes last, so a row's expectation
    // can replace one "name=value" piece of the defaults line and then append the file name.
    // QByteArray::number prints a bool as 0 or 1, and prints a double like 0.95 as "0.95".
    return "help=" + QByteArray::number(o.help) + " report=" + QByteArray::number(o.report)
           + " estimates=" + QByteArray::number(o.analyses.Has(batch::AnalysisId::Estimates))
           + " level=" + QByteArray::number(o.settings.level)
           + " jobs=" + QByteArray::number(o.jobs) + " decimal=" + mark(o.decimal)
           + " output-decimal=" + mark(o.outputDecimal) + " id-column=" + QByteArray::number(o.idColumn)
           + " file=" + QByteArray::fromStdString(o.file);
}

// The Bayesian test's and the verdict's options as one line.
QByteArray DescribeBayesAndVerdict(const batch::Options& o)
{
    const batch::AnalysisSettings& s = o.settings;
    // higher-worse puts X before Y. Neither flag leaves it empty and both give "XY". Any prior
    // other than Calibrated reads as "standard".
    return QByteArray("bayes=") + (o.analyses.Has(batch::AnalysisId::Bayes) ? "1" : "0") + " prior="
           + (s.prior == stats::BayesPrior::Calibrated ? "calibrated" : "standard") + " level="
           + QByteArray::number(s.level) + " verdict=" + (o.analyses.Has(batch::AnalysisId::Verdict) ? "1" : "0")
           + " alpha=" + QByteArray::number(s.alpha) + " higher-worse=" + (s.directions.xHigherIsWorse ? "X" : "")
           + (s.directions.yHigherIsWorse ? "Y" : "");
}

// The parse of args: the options it set (as describe shows them), or its
// usage error.
QByteArray Parse(const QByteArrayList& args, QByteArray (*describe)(const batch::Options&) = Describe)
{
    // Each view points into the buffer of one QByteArray in args. args is held by the caller for
    // the whole call, so the views stay valid while ParseOptions reads them.
    std::vector<std::string_view> views;
    for (const QByteArray& arg : args)
        views.emplace_back(arg.constData(), std::size_t(arg.size()));
    // A fresh default Options for every parse, so no row sees state left by another. The defaults
    // rows show what those defaults are.
    batch::Options options;
    // An empty string means the parse succeeded. Any other string is the usage error, and the
    // half-filled options are then not described.
    const std::string error = batch::ParseOptions(views, options);
    // The "error: " prefix keeps an error from ever matching a description line.
    return error.empty() ? describe(options) : "error: " + QByteArray::fromStdString(error);
}

} // namespace

// Two data-driven pairs check the option parser, one per describer, plus a check on the width of
// the usage text.
class TestBatchOptions : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void usageFitsATerminal();
    void parseBayesAndVerdict_data();
    void parseBayesAndVerdict();
};

// Each row gives the argument list and either the expected description or the expected error line.
void TestBatchOptions::parse_data()
{
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("expected");

    // defaults stops at "file=" so each row appends the file it expects. That is "-" when no file
    // argument is given.
    const QByteArray defaults = "help=0 report=0 estimates=0 level=0.95 jobs=0 decimal=auto "
                                "output-decimal=auto id-column=0 file=";
    QTest::newRow("nothing: standard input") << QByteArrayList{} << defaults + "-";
    QTest::newRow("a file") << QByteArrayList{"cases.csv"} << defaults + "cases.csv";
    QTest::newRow("'-' is standard input") << QByteArrayList{"-"} << defaults + "-";
    // After "--", an argument that starts with dashes is taken as the file name, not as an option.
    QTest::newRow("after --, a name with a dash")
        << QByteArrayList{"--", "--report"} << defaults + "--report";
    // --help does not stop the parse. The other options still take effect and the file is still
    // recorded.
    QTest::newRow("--help beside a file") << QByteArrayList{"--report", "--help", "x.csv"}
                                          << QByteArray("help=1 report=1 estimates=0 level=0.95 jobs=0 "
                                                        "decimal=auto output-decimal=auto id-column=0 file=x.csv");
    // --estimates with --report is rejected in the "estimates with report" row. Here, with -h, the
    // same pair parses without error and both flags are set, so the clash check is skipped when
    // help is asked.
    QTest::newRow("-h, even with options that clash")
        << QByteArrayList{"-h", "--estimates", "--report"}
        << QByteArray("help=1 report=1 estimates=1 level=0.95 jobs=0 decimal=auto output-decimal=auto "
                      "id-column=0 file=-");

    // Every option with a value, in both spellings.
    for (const bool joined : {false, true}) {
        // value builds one "--name=v" argument or two separate ones. Both spellings run through
        // the same row and must give the same result.
        const auto value = [joined](const char* name, const char* v) {
            return joined ? QByteArrayList{QByteArray(name) + '=' + v} : QByteArrayList{name, v};
        };
        const char* how = joined ? "--name=value" : "--name value";
        QTest::addRow("jobs, %s", how) << value("--jobs", "3") << QByteArray(defaults).replace("jobs=0", "jobs=3") + "-";
        // --level is rejected without --estimates or --bayes (see "level without estimates"), so
        // this row adds --estimates. The expectation replaces both adjacent fields in one go.
        QTest::addRow("level, %s", how) << value("--level", "0.9") + QByteArrayList{"--estimates"}
                                        << QByteArray(defaults).replace("estimates=0 level=0.95", "estimates=1 level=0.9") + "-";
        // The leading space makes the pattern match only the decimal field. Without it, replace
        // would also change the "decimal=auto" inside "output-decimal=auto".
        QTest::addRow("decimal comma, %s", how) << value("--decimal", ",")
                                                << QByteArray(defaults).replace(" decimal=auto", " decimal=,") + "-";
        QTest::addRow("output decimal point, %s", how)
            << value("--output-decimal", ".") << QByteArray(defaults).replace("output-decimal=auto", "output-decimal=.") + "-";
        QTest::addRow("id column, %s", how) << value("--id-column", "9")
                                            << QByteArray(defaults).replace("id-column=0", "id-column=9") + "-";
        // The two spellings fail differently. "--jobs=" passes an empty value, which is checked as
        // a number and rejected. A bare "--jobs" at the end has no value at all and gets the
        // missing-value error.
        QTest::addRow("jobs without a value, %s", how)
            << QByteArrayList{joined ? "--jobs=" : "--jobs"}
            << QByteArray(joined ? "error: valore di --jobs non valido '': un numero intero da 1 a 256 (vedi --help)"
                                 : "error: all'opzione '--jobs' manca il valore (vedi --help)");
    }
    // --decimal takes exactly one mark character, so two commas are rejected.
    QTest::newRow("decimal, not a mark") << QByteArrayList{"--decimal", ",,"}
                                         << QByteArray("error: valore di --decimal non valido ',,': '.' (il punto) o ',' "
                                                       "(la virgola) (vedi --help)");
    // The id column must lie from 1 to 9, so 10 is past the range.
    QTest::newRow("id column past the figures") << QByteArrayList{"--id-column=10"}
                                                << QByteArray("error: valore di --id-column non valido '10': un numero "
                                                              "di colonna da 1 a 9 (vedi --help)");
    // --output-decimal only goes with the CSV output. The next row shows that --decimal and
    // --id-column are still accepted with --report.
    QTest::newRow("output decimal with report") << QByteArrayList{"--output-decimal=,", "--report"}
                                                << QByteArray("error: l'opzione '--output-decimal' va con il CSV, "
                                                              "non con '--report' (vedi --help)");
    QTest::newRow("decimal and id column with report")
        << QByteArrayList{"--report", "--decimal=,", "--id-column=1"}
        << QByteArray(defaults).replace("report=0", "report=1").replace(" decimal=auto", " decimal=,").replace("id-column=0", "id-column=1") + "-";
    // Option names are matched whole. A longer word that begins with a known name is unknown, not
    // that option with a value.
    QTest::newRow("a longer name is not the option") << QByteArrayList{"--jobsx=3"}
                                                     << QByteArray("error: opzione sconosciuta '--jobsx=3' (vedi --help)");
    // A repeated option keeps its last value, whatever the spelling: 2 and then 5 give jobs=5.
    QTest::newRow("the last value counts") << QByteArrayList{"--jobs", "2", "--jobs=5"}
                                           << QByteArray(defaults).replace("jobs=0", "jobs=5") + "-";
    QTest::newRow("unknown") << QByteArrayList{"-x"} << QByteArray("error: opzione sconosciuta '-x' (vedi --help)");
    // Only one file argument is allowed. The second one is the one named in the error.
    QTest::newRow("two files") << QByteArrayList{"a.csv", "b.csv"}
                               << QByteArray("error: argomento in piu' 'b.csv': al massimo un FILE (vedi --help)");
    QTest::newRow("estimates with report") << QByteArrayList{"--report", "--estimates"}
                                           << QByteArray("error: l'opzione '--estimates' va con il CSV, non "
                                                         "con '--report' (vedi --help)");
    QTest::newRow("level without estimates") << QByteArrayList{"--level=0.9"}
                                             << QByteArray("error: l'opzione '--level' richiede '--estimates' o "
                                                           "'--bayes' (vedi --help)");
    // A byte that is not valid UTF-8 in an argument is re-encoded as UTF-8 in the message. The
    // expected text has a two-byte sequence where the argument had a single byte.
    QTest::newRow("a name not UTF-8 is shown as UTF-8") << QByteArrayList{"--et\xE0"}
                                                        << QByteArray("error: opzione sconosciuta '--et\xC3\xA0' (vedi --help)");
}

void TestBatchOptions::parse()
{
    QFETCH(QByteArrayList, args);
    QFETCH(QByteArray, expected);
    QCOMPARE(Parse(args), expected);
}

// Every line of --help fits an 80-column terminal.
void TestBatchOptions::usageFitsATerminal()
{
    // The usage text is copied through std::string into a QByteArray so it can be split and
    // measured.
    const QByteArray usage = QByteArray::fromStdString(std::string(batch::UsageText()));
    QVERIFY(usage.startsWith("Uso: nalf_it-batch "));
    // Every line must be at most 79 bytes, which keeps the last column of an 80-column terminal
    // free so lines don't wrap. size() counts bytes, so an accented letter takes more than one.
    // QVERIFY2 prints the line that fails.
    for (const QByteArray& line : usage.split('\n'))
        QVERIFY2(line.size() <= 79, line.constData());
}

// Same columns as parse_data, but the expectations are written in DescribeBayesAndVerdict's
// format.
void TestBatchOptions::parseBayesAndVerdict_data()
{
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("expected");

    // With no arguments, Bayes and verdict are off, the prior is calibrated, level is 0.95 and
    // alpha is 0.05, and no axis is marked higher-worse.
    QTest::newRow("defaults") << QByteArrayList{}
                              << QByteArray("bayes=0 prior=calibrated level=0.95 verdict=0 alpha=0.05 higher-worse=");
    // --level is valid with --bayes alone, and --prior takes its value as a separate argument.
    QTest::newRow("bayes, standard prior, level")
        << QByteArrayList{"--bayes", "--prior", "standard", "--level=0.9"}
        << QByteArray("bayes=1 prior=standard level=0.9 verdict=0 alpha=0.05 higher-worse=");
    QTest::newRow("bayes with the estimates") << QByteArrayList{"--estimates", "--bayes", "--prior=calibrated"}
                                              << QByteArray("bayes=1 prior=calibrated level=0.95 verdict=0 "
                                                            "alpha=0.05 higher-worse=");
    // "X" sets only the X direction, and --alpha takes effect once --verdict is given.
    QTest::newRow("verdict, alpha, X") << QByteArrayList{"--verdict", "--alpha=0.01", "--higher-worse", "X"}
                                       << QByteArray("bayes=0 prior=calibrated level=0.95 verdict=1 alpha=0.01 "
                                                     "higher-worse=X");
    // Lowercase letters are accepted for --higher-worse.
    QTest::newRow("higher worse, y") << QByteArrayList{"--verdict", "--higher-worse=y"}
                                     << QByteArray("bayes=0 prior=calibrated level=0.95 verdict=1 alpha=0.05 "
                                                   "higher-worse=Y");
    QTest::newRow("higher worse, both") << QByteArrayList{"--verdict", "--higher-worse=xy"}
                                        << QByteArray("bayes=0 prior=calibrated level=0.95 verdict=1 alpha=0.05 "
                                                      "higher-worse=XY");
    // The only priors are calibrated and standard. Any other name is rejected by value.
    QTest::newRow("prior unknown") << QByteArrayList{"--bayes", "--prior=flat"}
                                   << QByteArray("error: valore di --prior non valido 'flat': calibrated o standard "
                                                 "(vedi --help)");
    // --prior is rejected without --bayes, even with a valid value.
    QTest::newRow("prior without bayes") << QByteArrayList{"--prior=standard"}
                                         << QByteArray("error: l'opzione '--prior' richiede '--bayes' (vedi --help)");
    // alpha must lie strictly between 0 and 1, so 1 itself is rejected.
    QTest::newRow("alpha 1") << QByteArrayList{"--verdict", "--alpha=1"}
                             << QByteArray("error: valore di --alpha non valido '1': un numero strettamente "
                                           "compreso tra 0 e 1, come 0.05 (vedi --help)");
    // A number on the command line may have the point or the comma, as in
    // nalf_it-power; not both.
    QTest::newRow("alpha with a comma") << QByteArrayList{"--verdict", "--alpha=0,01"}
                                        << QByteArray("bayes=0 prior=calibrated level=0.95 verdict=1 alpha=0.01 "
                                                      "higher-worse=");
    // The comma works as the decimal mark for --level too: "0,9" reads as 0.9.
    QTest::newRow("level with a comma") << QByteArrayList{"--bayes", "--level", "0,9"}
                                        << QByteArray("bayes=1 prior=calibrated level=0.9 verdict=0 alpha=0.05 "
                                                      "higher-worse=");
    // A number that mixes both marks is rejected as invalid, not read in part.
    QTest::newRow("alpha with both marks") << QByteArrayList{"--verdict", "--alpha=0,0.1"}
                                           << QByteArray("error: valore di --alpha non valido '0,0.1': un numero "
                                                         "strettamente compreso tra 0 e 1, come 0.05 (vedi --help)");
    // --alpha is rejected without --verdict.
    QTest::newRow("alpha without verdict") << QByteArrayList{"--alpha=0.01"}
                                           << QByteArray("error: l'opzione '--alpha' richiede '--verdict' (vedi --help)");
    QTest::newRow("higher worse, Z") << QByteArrayList{"--verdict", "--higher-worse=Z"}
                                     << QByteArray("error: valore di --higher-worse non valido 'Z': X, Y o XY (vedi --help)");
    // --higher-worse is rejected without --verdict.
    QTest::newRow("higher worse without verdict") << QByteArrayList{"--higher-worse=X"}
                                                  << QByteArray("error: l'opzione '--higher-worse' richiede '--verdict' "
                                                                "(vedi --help)");
    // --bayes and --verdict, like --estimates, go only with the CSV output. The clash is reported
    // in either order of the arguments.
    QTest::newRow("bayes with report") << QByteArrayList{"--bayes", "--report"}
                                       << QByteArray("error: l\'opzione '--bayes' va con il CSV, non con "
                                                     "\'--report\' (vedi --help)");
    QTest::newRow("verdict with report") << QByteArrayList{"--report", "--verdict"}
                                         << QByteArray("error: l\'opzione '--verdict' va con il CSV, non con "
                                                       "\'--report\' (vedi --help)");
}

// The same Parse helper, this time printing only the Bayes and verdict fields.
void TestBatchOptions::parseBayesAndVerdict()
{
    QFETCH(QByteArrayList, args);
    QFETCH(QByteArray, expected);
    QCOMPARE(Parse(args, DescribeBayesAndVerdict), expected);
}

// Builds a main with a non-GUI application for the test class. The moc include that follows is
// needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBatchOptions)
#include "tst_options.moc"
