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
    const auto mark = [](char c) { return c ? QByteArray(1, c) : QByteArray("auto"); };
    return "help=" + QByteArray::number(o.help) + " report=" + QByteArray::number(o.report)
           + " estimates=" + QByteArray::number(o.estimates) + " level=" + QByteArray::number(o.level)
           + " jobs=" + QByteArray::number(o.jobs) + " decimal=" + mark(o.decimal)
           + " output-decimal=" + mark(o.outputDecimal) + " id-column=" + QByteArray::number(o.idColumn)
           + " file=" + QByteArray::fromStdString(o.file);
}

// The parse of args: the options it set, or its usage error.
QByteArray Parse(const QByteArrayList& args)
{
    std::vector<std::string_view> views;
    for (const QByteArray& arg : args)
        views.emplace_back(arg.constData(), std::size_t(arg.size()));
    batch::Options options;
    const std::string error = batch::ParseOptions(views, options);
    return error.empty() ? Describe(options) : "error: " + QByteArray::fromStdString(error);
}

} // namespace

class TestBatchOptions : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void usageFitsATerminal();
};

void TestBatchOptions::parse_data()
{
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray defaults = "help=0 report=0 estimates=0 level=0.95 jobs=0 decimal=auto "
                                "output-decimal=auto id-column=0 file=";
    QTest::newRow("nothing: standard input") << QByteArrayList{} << defaults + "-";
    QTest::newRow("a file") << QByteArrayList{"cases.csv"} << defaults + "cases.csv";
    QTest::newRow("'-' is standard input") << QByteArrayList{"-"} << defaults + "-";
    QTest::newRow("after --, a name with a dash")
        << QByteArrayList{"--", "--report"} << defaults + "--report";
    QTest::newRow("--help beside a file") << QByteArrayList{"--report", "--help", "x.csv"}
                                          << QByteArray("help=1 report=1 estimates=0 level=0.95 jobs=0 "
                                                        "decimal=auto output-decimal=auto id-column=0 file=x.csv");
    QTest::newRow("-h, even with options that clash")
        << QByteArrayList{"-h", "--estimates", "--report"}
        << QByteArray("help=1 report=1 estimates=1 level=0.95 jobs=0 decimal=auto output-decimal=auto "
                      "id-column=0 file=-");

    // Every option with a value, in both spellings.
    for (const bool joined : {false, true}) {
        const auto value = [joined](const char* name, const char* v) {
            return joined ? QByteArrayList{QByteArray(name) + '=' + v} : QByteArrayList{name, v};
        };
        const char* how = joined ? "--name=value" : "--name value";
        QTest::addRow("jobs, %s", how) << value("--jobs", "3") << QByteArray(defaults).replace("jobs=0", "jobs=3") + "-";
        QTest::addRow("level, %s", how) << value("--level", "0.9") + QByteArrayList{"--estimates"}
                                        << QByteArray(defaults).replace("estimates=0 level=0.95", "estimates=1 level=0.9") + "-";
        QTest::addRow("decimal comma, %s", how) << value("--decimal", ",")
                                                << QByteArray(defaults).replace(" decimal=auto", " decimal=,") + "-";
        QTest::addRow("output decimal point, %s", how)
            << value("--output-decimal", ".") << QByteArray(defaults).replace("output-decimal=auto", "output-decimal=.") + "-";
        QTest::addRow("id column, %s", how) << value("--id-column", "9")
                                            << QByteArray(defaults).replace("id-column=0", "id-column=9") + "-";
        QTest::addRow("jobs without a value, %s", how)
            << QByteArrayList{joined ? "--jobs=" : "--jobs"}
            << QByteArray(joined ? "error: invalid --jobs value '': a whole number from 1 to 256 (see --help)"
                                 : "error: option '--jobs' needs a value (see --help)");
    }
    QTest::newRow("decimal, not a mark") << QByteArrayList{"--decimal", ",,"}
                                         << QByteArray("error: invalid --decimal value ',,': '.' (a point) or ',' "
                                                       "(a comma) (see --help)");
    QTest::newRow("id column past the figures") << QByteArrayList{"--id-column=10"}
                                                << QByteArray("error: invalid --id-column value '10': a column "
                                                              "number from 1 to 9 (see --help)");
    QTest::newRow("output decimal with report") << QByteArrayList{"--output-decimal=,", "--report"}
                                                << QByteArray("error: option '--output-decimal' goes with the CSV, "
                                                              "not with '--report' (see --help)");
    QTest::newRow("decimal and id column with report")
        << QByteArrayList{"--report", "--decimal=,", "--id-column=1"}
        << QByteArray(defaults).replace("report=0", "report=1").replace(" decimal=auto", " decimal=,").replace("id-column=0", "id-column=1") + "-";
    QTest::newRow("a longer name is not the option") << QByteArrayList{"--jobsx=3"}
                                                     << QByteArray("error: unknown option '--jobsx=3' (see --help)");
    QTest::newRow("the last value counts") << QByteArrayList{"--jobs", "2", "--jobs=5"}
                                           << QByteArray(defaults).replace("jobs=0", "jobs=5") + "-";
    QTest::newRow("unknown") << QByteArrayList{"-x"} << QByteArray("error: unknown option '-x' (see --help)");
    QTest::newRow("two files") << QByteArrayList{"a.csv", "b.csv"}
                               << QByteArray("error: unexpected argument 'b.csv': one FILE at most (see --help)");
    QTest::newRow("estimates with report") << QByteArrayList{"--report", "--estimates"}
                                           << QByteArray("error: option '--estimates' goes with the CSV, not "
                                                         "with '--report' (see --help)");
    QTest::newRow("level without estimates") << QByteArrayList{"--level=0.9"}
                                             << QByteArray("error: option '--level' needs '--estimates' (see --help)");
    QTest::newRow("a name not UTF-8 is shown as UTF-8") << QByteArrayList{"--et\xE0"}
                                                        << QByteArray("error: unknown option '--et\xC3\xA0' (see --help)");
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
    const QByteArray usage = QByteArray::fromStdString(std::string(batch::UsageText()));
    QVERIFY(usage.startsWith("Usage: nalf_it-batch "));
    for (const QByteArray& line : usage.split('\n'))
        QVERIFY2(line.size() <= 79, line.constData());
}

QTEST_GUILESS_MAIN(TestBatchOptions)
#include "tst_options.moc"
