// nalf_it-batch as a user runs it: the real executable, its exit status and
// its output bytes. Each run sets the child's locale itself, so the expected
// separators do not depend on the environment the test runs in.

#include <QTest>

#include <QProcess>
#include <QRegularExpression>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <thread>

#include "batch/batch_output.h"
#include "batch/case_evaluation.h"
#include "batch/case_reader.h"
#include "support/batch_cases.h"
#include "support/batch_process.h"
#include "rules/report.h"
#include "support/string_report_target.h"
#include "stats/discrepancy.h"
#include "stats/estimates.h"
#include "text/code_page.h"
#include "rules/entry_captions.h"

namespace {

// The command under test: the one built here or, when NALF_BATCH_WINE names
// a program that runs the Windows build under Wine (scripts/windows.sh), that
// program. Where Windows or Wine differ from a POSIX system the checks say so.
const QString WineCommand = qEnvironmentVariable("NALF_BATCH_WINE");
const bool UnderWine = !WineCommand.isEmpty();
const QString Exe = UnderWine ? WineCommand : QStringLiteral(NALF_BATCH_EXE);
const QString Fixtures = QStringLiteral(NALF_BATCH_FIXTURES);

const QByteArray Header = "line,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,error\n";
// The first worked example (100, 15, 50, 10, 0.6, 20, 70, 55) after its line number.
const QByteArray FirstExample =
    ",-2,0.5,2.5979718727653514,19,0.017661484383170833,0.008830742191585417,0.8830742191585417,\n";
const QByteArray EstimatesHeader =
    "line,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,"
    "x_z_cc,x_z_cc_lower,x_z_cc_upper,x_t,x_p_one_tailed,x_p_two_tailed,"
    "x_percent_below,x_percent_below_lower,x_percent_below_upper,"
    "y_z_cc,y_z_cc_lower,y_z_cc_upper,y_t,y_p_one_tailed,y_p_two_tailed,"
    "y_percent_below,y_percent_below_lower,y_percent_below_upper,z_dcc,error\n";
// The same under the Italian convention: semicolons, decimal commas.
const QByteArray ItalianHeader = "line;z_x;z_y;t;df;p_two_tailed;p_one_tailed;percent_larger;error\n";
const QByteArray ItalianFirstExample =
    ";-2;0,5;2,5979718727653514;19;0,017661484383170833;0,008830742191585417;0,8830742191585417;\n";
const QByteArray EmptyScoreY =
    ",,,,,,,,Errore di input  (  Punteggio del soggetto al test Y:  )  "
    "I dati non sono stati inseriti in questo campo.\n";

using Run = BatchRun;

// The command under test with `input` on standard input and the locale
// settings in `environment` (see RunBatchProgram).
Run RunBatch(const QStringList& args, const QByteArray& input = {},
             const QStringList& environment = {QStringLiteral("LC_ALL=C.UTF-8")})
{
    return RunBatchProgram(Exe, args, input, environment);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TerminalRun {
    int exitCode = -1;
    QByteArray out;       // standard output, a pipe
    QByteArray terminal;  // what reached the terminal on standard error
};

// Runs the command with standard error on a pseudo-terminal (raw, so bytes
// pass unchanged) and standard input and output on pipes, writing `lines`
// one at a time `pause` apart, with the settings in `environment` added.
TerminalRun RunOnTerminal(const QStringList& args, const QList<QByteArray>& lines,
                          std::chrono::milliseconds pause, const QStringList& environment)
{
    TerminalRun run;
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return run;
    termios mode {};
    ::tcgetattr(slave, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const QString& setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QList<QByteArray> envBytes;
    for (const QString& setting : env.toStringList())
        envBytes << setting.toLocal8Bit();
    std::vector<char*> envp;
    for (QByteArray& setting : envBytes)
        envp.push_back(setting.data());
    envp.push_back(nullptr);
    QList<QByteArray> argBytes = {Exe.toLocal8Bit()};
    for (const QString& arg : args)
        argBytes << arg.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& arg : argBytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The test keeps its own end of the terminal open, so that the command's
    // exit does not hang the terminal up (reads failing with EIO) while the
    // test may still be reading what it wrote last.
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        for (const int fd : {master, slave, in[1], out[0]})
            ::close(fd);
        return run;
    }

    std::thread feeder([&lines, pause, fd = in[1]] {
        for (const QByteArray& line : lines) {
            std::this_thread::sleep_for(pause);
            if (::write(fd, line.constData(), std::size_t(line.size())) != line.size())
                break;
        }
        ::close(fd);
    });
    // Both until standard output ends (the command has exited); then the
    // terminal until it stays quiet for a moment. A child's exit signal
    // (Qt's handler is installed) may interrupt a call: it is retried.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {master, POLLIN, 0}};
    QByteArray* sinks[2] = {&run.out, &run.terminal};
    while (true) {
        const bool outOpen = fds[0].fd >= 0;
        const int ready = ::poll(outOpen ? fds : fds + 1, outOpen ? 2 : 1, outOpen ? 60000 : 300);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        for (int k = outOpen ? 0 : 1; k < 2; ++k) {
            if (fds[k].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[k]->append(buffer, n);
            } else if (k == 0 && !(n < 0 && errno == EINTR)) {
                ::close(fds[0].fd);
                fds[0].fd = -1;
            }
        }
    }
    feeder.join();
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    for (const int fd : {fds[0].fd, master, slave})
        if (fd >= 0)
            ::close(fd);
    return run;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

double ParseDouble(const QByteArray& text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    return ec == std::errc() && end == text.constData() + text.size() ? value : -12345.0;
}

// Input lines and the figures the worksheet's parser reads from them; the
// first `count` of them.
std::pair<QByteArray, std::vector<WorksheetInputs>> KnownCases(std::size_t count = 8)
{
    const std::pair<const char*, WorksheetInputs> cases[] = {
        {"100,15,50,10,0.6,20,70,55", {100, 15, 50, 10, 0.6, 20, 70, 55}},
        {"20,4,35,6,-0.2,11,26,29", {20, 4, 35, 6, -0.2, 11, 26, 29}},
        {"100,15,50,10,-0.9999,200,70,55", {100, 15, 50, 10, -0.9999, 200, 70, 55}},
        {"100,15,50,10,0.9999,20,70,55", {100, 15, 50, 10, 0.9999, 20, 70, 55}},
        // as the worksheet's parser reads these texts: digit by digit
        {"100.1,15.3,50.7,10.9,0.61,5000,70.3,55.1", {100.1, 15.3, 50.7, 10.9, 0.61, 5000, 70.3, 55.1}},
        {"100,15,50,10,0.6,3,70,55", {100, 15, 50, 10, 0.6, 3, 70, 55}},
        {"100,15,50,10,0.6,999999,70,55", {100, 15, 50, 10, 0.6, 999999, 70, 55}},
        {"100,15,50,10,0.6,20,100,50", {100, 15, 50, 10, 0.6, 20, 100, 50}},
    };
    std::pair<QByteArray, std::vector<WorksheetInputs>> out;
    for (std::size_t i = 0; i < count && i < std::size(cases); ++i) {
        out.first += QByteArray(cases[i].first) + '\n';
        out.second.push_back(cases[i].second);
    }
    return out;
}

} // namespace

class TestBatchCommand : public QObject {
    Q_OBJECT
private slots:
    void fixture();
    void numbersKeepTheirBits();
    void input_data();
    void input();
    void report_data();
    void report();
    void resultsNotFinite_data();
    void resultsNotFinite();
    void usage_data();
    void usage();
    void windows1252Input();
    void sameOutputForEveryJobCount();
    void progressOnTerminal();
    void noProgressOffTerminal();
    void writeFailure();
    void help();
    void estimateColumns_data();
    void estimateColumns();
    void estimatesAreTheLibrarys_data();
    void estimatesAreTheLibrarys();
    void estimatesLeaveTheTestAlone();
    void estimateNotComputable();
    void estimatesSameForEveryJobCount();
    void helpDescribesEstimates();
    void decimalMark_data();
    void decimalMark();
    void outputConvention_data();
    void outputConvention();
    void italianNumbersReadBack();
    void idColumn_data();
    void idColumn();
    void spreadsheetFileRefused_data();
    void spreadsheetFileRefused();
    void utf16Input_data();
    void utf16Input();
};

// Good and bad rows together: every case is answered, a refused one with the
// worksheet's warning, and the refusals give status 1.
void TestBatchCommand::fixture()
{
    const Run run = RunBatch({Fixtures + QStringLiteral("/cases.csv")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, ReadFile(Fixtures + QStringLiteral("/cases.expected.csv")));
    QCOMPARE(run.err, QByteArray());
}

// Every number read back from the CSV is the double the core computes, bit for bit.
void TestBatchCommand::numbersKeepTheirBits()
{
    const auto [input, inputs] = KnownCases(5);
    const Run run = RunBatch({}, input);
    QCOMPARE(run.exitCode, 0);
    QList<QByteArray> rows = run.out.split('\n');
    QCOMPARE(rows.takeFirst() + '\n', Header);
    QCOMPARE(rows.takeLast(), QByteArray());
    QCOMPARE(rows.size(), qsizetype(inputs.size()));

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const QList<QByteArray> f = rows[qsizetype(i)].split(',');
        QCOMPARE(f.size(), 9);
        const DiscrepancyResult r = ComputeDiscrepancy(inputs[i]);
        const double expected[] = {r.zX, r.zY, r.t, 0, r.pTwoTailed, r.pOneTailed, r.percentLarger};
        for (int k = 0; k < 7; ++k) {
            if (k == 3) {
                QCOMPARE(f[4], QByteArray::number(r.df));
                continue;
            }
            const double got = ParseDouble(f[k + 1]);
            if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(expected[k]))
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3").arg(i + 1).arg(k + 2)
                                     .arg(QString::fromLatin1(f[k + 1]))));
        }
        QCOMPARE(f[8], QByteArray());
    }
}

void TestBatchCommand::input_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("header");  // the CSV header expected
    QTest::addColumn<QByteArray>("rows");    // standard output after the CSV header
    QTest::addColumn<int>("exitCode");

    QTest::newRow("comma") << QByteArray("100,15,50,10,0.6,20,70,55\n") << Header << "1" + FirstExample << 0;
    QTest::newRow("semicolon: the Italian convention")
        << QByteArray("100;15;50;10;0.6;20;70;55\n") << ItalianHeader << "1" + ItalianFirstExample << 0;
    QTest::newRow("tab") << QByteArray("100\t15\t50\t10\t0.6\t20\t70\t55\n") << Header
                         << "1" + FirstExample << 0;
    QTest::newRow("tab, decimal commas: the Italian convention")
        << QByteArray("100\t15\t50\t10\t0,6\t20\t70\t55\n") << ItalianHeader << "1" + ItalianFirstExample << 0;
    QTest::newRow("header, counted in line numbers")
        << QByteArray("Media X;DS X;Media Y;DS Y;r;n;X;Y\n100;15;50;10;0.6;20;70;55\n")
        << ItalianHeader << "2" + ItalianFirstExample << 0;
    QTest::newRow("quoted fields")
        << QByteArray("\"100\";\"15\";\"50\";\"10\";\"0.6\";\"20\";\"70\";\"55\"\n")
        << ItalianHeader << "1" + ItalianFirstExample << 0;
    QTest::newRow("CR LF, empty lines, no final line break")
        << QByteArray("\r\n100,15,50,10,0.6,20,70,55\r\n\r\n100,15,50,10,0.6,20,70,55")
        << Header << "2" + FirstExample + "4" + FirstExample << 0;
    QTest::newRow("lone CR line ends, as older spreadsheets export")
        << QByteArray("mean_x,sd_x,mean_y,sd_y,r,n,x,y\r100,15,50,10,0.6,20,70,55\r\r"
                      "100,15,50,10,0.6,20,70,55\r")
        << Header << "2" + FirstExample + "4" + FirstExample << 0;
    QTest::newRow("byte-order mark and header")
        << QByteArray("\xEF\xBB\xBF" "mean_x,sd_x,mean_y,sd_y,r,n,x,y\r\n100,15,50,10,0.6,20,70,55\r\n")
        << Header << "2" + FirstExample << 0;
    QTest::newRow("spreadsheet padding after the eighth field")
        << QByteArray("100;15;50;10;0.6;20;70;55;;;\n") << ItalianHeader << "1" + ItalianFirstExample << 0;
    QTest::newRow("empty sheet rows skipped, still counted")
        << QByteArray("mean_x,sd_x,mean_y,sd_y,r,n,x,y\n,,,,,,,\n100,15,50,10,0.6,20,70,55\n , ,\t,\"\",,,,,,,,\n"
                      "100,15,50,10,0.6,20,70,55,,,\n")
        << Header << "3" + FirstExample + "5" + FirstExample << 0;
    QTest::newRow("empty sheet rows before the header")
        << QByteArray(";;;;;;;\r\nMedia X;DS X;Media Y;DS Y;r;n;X;Y\r\n100;15;50;10;0,6;20;70;55\r\n")
        << ItalianHeader << "3" + ItalianFirstExample << 0;
    QTest::newRow("longer than the worksheet's six characters")
        << QByteArray("100.000,15.0000,50.0000,10.0000,0.600000,20.0000,70.0000,55.0000\n")
        << Header << "1" + FirstExample << 0;
    QTest::newRow("decimal comma, quoted in a comma file: the Italian convention")
        << QByteArray("\"100,0\",15,50,10,\"0,6\",20,70,55\n") << ItalianHeader << "1" + ItalianFirstExample << 0;
    QTest::newRow("quote in a refused text doubled in the output")
        << QByteArray("\"1\"\"0\",15,50,10,0.6,20,70,55\n") << Header
        << QByteArray("1,,,,,,,,\"Errore di input (  Media del campione di controllo al Test X:  "
                      "1\"\"0  )  Inserire solo dati numerici.\"\n")
        << 1;
    QTest::newRow("missing field, then a good case")
        << QByteArray("100,15,50,10,0.6,20,70\n100,15,50,10,0.6,20,70,55\n")
        << Header << "1" + EmptyScoreY + "2" + FirstExample << 1;
    QTest::newRow("first bad field stops the case")
        << QByteArray("100,0,50,10,1.5,2,,\n") << Header
        << QByteArray("1,,,,,,,,Errore di input (  Deviazione standard del campione di controllo "
                      "al Test X:  0.000  ) Le deviazioni standard devono avere un valore positivo.\n")
        << 1;
    QTest::newRow("sample size not whole")
        << QByteArray("100,15,50,10,0.6,-5,,\n") << Header
        << QByteArray("1,,,,,,,,Errore di input (  Numerosit\xC3\xA0 del campione di controllo:  "
                      "-5.000  ) Il calore per la numerosit\xC3\xA0 del campione deve essere un numero "
                      "intero maggiore di 2.\n")
        << 1;
    QTest::newRow("nine fields")
        << QByteArray("100,15,50,10,0.6,20,70,55,1\n") << Header
        << QByteArray("1,,,,,,,,Errore di input La riga ha 9 campi: un caso ne ha 8.\n") << 1;
    QTest::newRow("the first line decides the separator")
        << QByteArray("100;15;50;10;0.6;20;70;55\n100,15,50,10,0.6,20,70,55\n") << ItalianHeader
        << "1" + ItalianFirstExample
               + "2;;;;;;;;Errore di input (  Media del campione di controllo al Test X:  "
                 "100,15,50,10,0.6,20,70,55  ) Il numero contiene sia il punto sia la virgola: in questo "
                 "file il separatore decimale \xC3\xA8 il punto e il separatore delle migliaia non va scritto.\n"
        << 1;
    QTest::newRow("typo in the first row")
        << QByteArray("10O,15,50,10,0.6,20,70,55\n100,15,50,10,0.6,20,70,55\n") << Header
        << "1,,,,,,,,Errore di input (  Media del campione di controllo al Test X:  10O  )  "
           "Inserire solo dati numerici.\n2" + FirstExample
        << 1;
    QTest::newRow("exponent in the first row")
        << QByteArray("1e3,15,50,10,0.6,20,70,55\n") << Header
        << QByteArray("1,,,,,,,,Errore di input (  Media del campione di controllo al Test X:  1e3  )  "
                      "Inserire solo dati numerici.\n")
        << 1;
    QTest::newRow("empty input") << QByteArray() << Header << QByteArray() << 0;
    QTest::newRow("only a header") << QByteArray("a,b,c,d,e,f,g,h\n") << Header << QByteArray() << 0;
    QTest::newRow("only a header, semicolons") << QByteArray("a;b;c;d;e;f;g;h\n") << ItalianHeader << QByteArray() << 0;
}

// The same input through standard input (no FILE and '-') and through a file.
void TestBatchCommand::input()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, rows);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cases.csv"));
    QVERIFY(WriteFile(path, input));

    const QList<QPair<QStringList, QByteArray>> ways = {
        {{}, input}, {{QStringLiteral("-")}, input}, {{path}, QByteArray()}};
    for (const auto& [args, stdinBytes] : ways) {
        const Run run = RunBatch(args, stdinBytes);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, header + rows);
        QCOMPARE(run.err, QByteArray());
    }
}

void TestBatchCommand::report_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<char>("separator");

    QTest::newRow("C") << QStringList{"LC_ALL=C.UTF-8"} << '.';
    QTest::newRow("Italian") << QStringList{"LC_ALL=it_IT.UTF-8"} << ',';
    QTest::newRow("Italian through LANG") << QStringList{"LANG=it_IT.UTF-8"} << ',';
    // Wine's Windows user locale does not follow LC_NUMERIC alone.
    if (!UnderWine)
        QTest::newRow("Italian numbers only")
            << QStringList{"LANG=en_US.UTF-8", "LC_NUMERIC=it_IT.UTF-8"} << ',';
    // Not generated for the C library here: the separator comes from Qt.
    QTest::newRow("French, not generated") << QStringList{"LC_ALL=fr_FR.UTF-8"} << ',';
    QTest::newRow("no locale at all") << QStringList{} << '.';
}

// --report: the results window's text for the valid cases, accumulated, in
// Windows-1252 with CR LF; refused cases on standard error by line.
void TestBatchCommand::report()
{
    QFETCH(QStringList, environment);
    QFETCH(char, separator);

    const QByteArray input = "mean_x;sd_x;mean_y;sd_y;r;n;x;y\r\n"
                             "100;15;50;10;.6;20;70;55\r\n"
                             "100;0;50;10;0.6;20;70;55\r\n"
                             "20;4;35;6;\"-0.2\";11;26;29\r\n";
    const Run run = RunBatch({QStringLiteral("--report")}, input, environment);
    QCOMPARE(run.exitCode, 1);

    const std::array<std::array<const char*, 8>, 2> texts = {{
        {"100", "15", "50", "10", ".6", "20", "70", "55"},
        {"20", "4", "35", "6", "-0.2", "11", "26", "29"},
    }};
    const std::array<WorksheetInputs, 2> inputs = {{
        {100, 15, 50, 10, 0.6, 20, 70, 55},
        {20, 4, 35, 6, -0.2, 11, 26, 29},
    }};
    const std::string refusal = "Errore di input (  Deviazione standard del campione di controllo al Test X:  0"
                                + std::string(1, separator)
                                + "000  ) Le deviazioni standard devono avere un valore positivo.";
    StringReportTarget expected;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        std::array<ReportEntry, 8> entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i] = {EntryCaptions[i], texts[c][i], true};
        AppendResultsReport(expected, {"NALF_it.EXE: Vorpel", NoteCaption, {}, entries,
                            ComputeDiscrepancy(inputs[c]), separator});
        // The refused case keeps its place between the two reports.
        if (c == 0)
            for (const std::string& line : {std::string(36, '-'), std::string(), std::string(" Riga 3: caso non calcolato."),
                                             " " + refusal})
                expected.AppendLine(line);
    }
    QCOMPARE(run.out, QByteArray::fromStdString(text::Utf8ToCp1252(expected.Text())));

    // Spot checks of what the bytes must show, independent of the builder.
    const QByteArray sep(1, separator);
    QVERIFY(run.out.startsWith("\r\nNALF_it.EXE: Vorpel\r\n\r\n INPUTS:\r\n"));
    QVERIFY(run.out.contains(" Numerosit\xE0 del campione di controllo= 20\r\n"));
    QVERIFY(run.out.contains("= .6\r\n"));
    QVERIFY(run.out.contains(" t = 2" + sep + "598, df = 19\r\n"));
    QVERIFY(run.out.contains(" del soggetto = 0" + sep + "883074%  \r\n"
                             "------------------------------------\r\n\r\n"));
    QVERIFY(run.out.endsWith(" del soggetto = 8" + sep + "512747%  \r\n"));

    QCOMPARE(run.err, "nalf_it-batch: line 3: Errore di input (  Deviazione standard del campione "
                      "di controllo al Test X:  0" + sep + "000  ) Le deviazioni standard devono "
                      "avere un valore positivo.\n");
}

void TestBatchCommand::resultsNotFinite_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("named");  // the result and how it is shown

    const QByteArray digits300(300, '9');
    QTest::newRow("both z infinite, t undefined")
        << "0,0.0000000001,0,0.0000000001,0.5,20," + digits300 + "," + digits300
        << QByteArray("Punteggio del soggetto al test X espresso in punti z:  infinito");
    QTest::newRow("subnormal standard deviation")
        << "0,0." + QByteArray(315, '0') + "1,0,1,0.5,20,1,1"
        << QByteArray("Punteggio del soggetto al test X espresso in punti z:  infinito");
    QTest::newRow("negative infinity")
        << "0,1,0,0." + QByteArray(315, '0') + "1,0.5,20,1,-1"
        << QByteArray("Punteggio del soggetto al test Y espresso in punti z:  -infinito");
    QTest::newRow("finite z, infinite t")
        << "0,1,0,1,0.5,20,1" + QByteArray(200, '0') + ",1" << QByteArray("t:  infinito");
}

// Figures far beyond the worksheet's six characters can make a result
// infinite or not a number: the case is refused, in CSV and in --report,
// and never shown as "inf", "nan" or "nan%".
void TestBatchCommand::resultsNotFinite()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, named);
    const QByteArray warning = "Errore di calcolo (  " + named + "  ) Il risultato non \xC3\xA8 un numero "
                               "finito: i dati contengono valori troppo grandi o deviazioni standard "
                               "troppo piccole.";
    const QByteArray good = "100,15,50,10,0.6,20,70,55\n";

    const Run csv = RunBatch({}, line + "\n" + good);
    QCOMPARE(csv.exitCode, 1);
    QCOMPARE(csv.out, Header + "1,,,,,,,," + warning + "\n2" + FirstExample);
    QCOMPARE(csv.err, QByteArray());

    const Run report = RunBatch({QStringLiteral("--report")}, line + "\n" + good);
    QCOMPARE(report.exitCode, 1);
    QCOMPARE(report.out, "\r\n Riga 1: caso non calcolato.\r\n "
                             + QByteArray::fromStdString(text::Utf8ToCp1252(warning.toStdString()))
                             + "\r\n------------------------------------\r\n"
                             + RunBatch({QStringLiteral("--report")}, good).out);
    QCOMPARE(report.err, "nalf_it-batch: line 1: " + warning + "\n");
}

void TestBatchCommand::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("unknown long option") << QStringList{"--frobnicate"}
                                         << QByteArray("unknown option '--frobnicate'");
    QTest::newRow("unknown short option") << QStringList{"-x", "cases.csv"}
                                          << QByteArray("unknown option '-x'");
    QTest::newRow("missing file") << QStringList{"/nonexistent/cases.csv"}
                                  << QByteArray("cannot open '/nonexistent/cases.csv': No such file or directory");
    // Windows refuses to open a folder as a file; POSIX opens it and refuses the read.
    QTest::newRow("directory") << QStringList{"--report", "/"}
                               << QByteArray(UnderWine ? "cannot open '/': Permission denied"
                                                       : "cannot read '/': Is a directory");
    QTest::newRow("two files") << QStringList{"a.csv", "b.csv"}
                               << QByteArray("unexpected argument 'b.csv'");
    QTest::newRow("jobs without a value") << QStringList{"--jobs"}
                                          << QByteArray("option '--jobs' needs a value");
    const QByteArray range = ": a whole number from 1 to 256";
    QTest::newRow("jobs zero") << QStringList{"--jobs", "0"} << "invalid --jobs value '0'" + range;
    QTest::newRow("jobs not a number") << QStringList{"--jobs", "two"}
                                       << "invalid --jobs value 'two'" + range;
    QTest::newRow("jobs negative") << QStringList{"--jobs=-1"} << "invalid --jobs value '-1'" + range;
    QTest::newRow("jobs fraction") << QStringList{"--jobs=1.5"} << "invalid --jobs value '1.5'" + range;
    QTest::newRow("jobs empty") << QStringList{"--jobs="} << "invalid --jobs value ''" + range;
    QTest::newRow("jobs too many") << QStringList{"--jobs", "257"} << "invalid --jobs value '257'" + range;
    QTest::newRow("jobs past unsigned") << QStringList{"--jobs", "99999999999999999999"}
                                        << "invalid --jobs value '99999999999999999999'" + range;

    QTest::newRow("estimates with report") << QStringList{"--estimates", "--report"}
                                           << QByteArray("option '--estimates' goes with the CSV, not with '--report'");
    QTest::newRow("report with estimates") << QStringList{"--report", "--estimates", "--level", "0.9"}
                                           << QByteArray("option '--estimates' goes with the CSV, not with '--report'");
    QTest::newRow("level without estimates") << QStringList{"--level", "0.9"}
                                             << QByteArray("option '--level' needs '--estimates'");
    QTest::newRow("level= without estimates") << QStringList{"--level=0.99", "cases.csv"}
                                              << QByteArray("option '--level' needs '--estimates'");
    QTest::newRow("level without a value") << QStringList{"--estimates", "--level"}
                                           << QByteArray("option '--level' needs a value");
    const QByteArray between = ": a number with a point strictly between 0 and 1, such as 0.95";
    for (const char* level : {"0", "1", "1.5", "-0.5", "0,95", "95%", "abc", "", "nan", "inf", " 0.95", "0.95 "})
        QTest::addRow("level '%s'", level) << QStringList{"--estimates", "--level", QString::fromLatin1(level)}
                                           << "invalid --level value '" + QByteArray(level) + "'" + between;
    QTest::newRow("level= empty") << QStringList{"--estimates", "--level="} << "invalid --level value ''" + between;
    QTest::newRow("level= 1e0") << QStringList{"--level=1e0", "--estimates"} << "invalid --level value '1e0'" + between;
    QTest::newRow("decimal not a mark") << QStringList{"--decimal", "comma"}
                                        << QByteArray("invalid --decimal value 'comma': '.' (a point) or ',' (a comma)");
    QTest::newRow("output-decimal empty") << QStringList{"--output-decimal="}
                                          << QByteArray("invalid --output-decimal value '': '.' (a point) or ',' (a comma)");
    QTest::newRow("output-decimal with report") << QStringList{"--report", "--output-decimal", ","}
                                                << QByteArray("option '--output-decimal' goes with the CSV, not with '--report'");
    QTest::newRow("id-column zero") << QStringList{"--id-column", "0"}
                                    << QByteArray("invalid --id-column value '0': a column number from 1 to 9");
    QTest::newRow("id-column past the figures") << QStringList{"--id-column=10"}
                                                << QByteArray("invalid --id-column value '10': a column number from 1 to 9");
}

// Usage and input errors: status 2, one line on standard error naming the
// culprit and the reason, no cases written.
void TestBatchCommand::usage()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);

    const Run run = RunBatch(args, "100,15,50,10,0.6,20,70,55\n");
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("nalf_it-batch: " + message), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.endsWith('\n'));
    QCOMPARE(run.out, QByteArray());
}

// A file as an Italian spreadsheet saves it (Windows-1252, CR LF, a header
// with accented captions, an en dash typed for a minus): what is echoed in
// the CSV and on standard error is valid UTF-8, the report stays
// Windows-1252.
void TestBatchCommand::windows1252Input()
{
    const QByteArray input = "Media X;DS X;Media Y;DS Y;Correlazione;Numerosit\xE0;X;Y\r\n"
                             "100;15;50;10;0.6;20;\x96" "30;55\r\n"
                             "100;15;50;10;0.6;20;70;55\r\n";
    const QByteArray warning = "Errore di input (  Punteggio del soggetto al test X:  \xE2\x80\x93" "30  )  "
                               "Inserire solo dati numerici.";
    const auto isUtf8 = [](const QByteArray& bytes) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        return !decoder.hasError();
    };

    const Run csv = RunBatch({}, input);
    QCOMPARE(csv.exitCode, 1);
    QCOMPARE(csv.out, ItalianHeader + "2;;;;;;;;" + warning + "\n3" + ItalianFirstExample);
    QVERIFY(isUtf8(csv.out));

    const Run report = RunBatch({QStringLiteral("--report")}, input);
    QCOMPARE(report.exitCode, 1);
    QCOMPARE(report.err, "nalf_it-batch: line 2: " + warning + "\n");
    QVERIFY(isUtf8(report.err));
    QVERIFY(report.out.contains(" Numerosit\xE0 del campione di controllo= 20\r\n"));

    // A file name that is not UTF-8 (passed through the shell, as QProcess
    // would encode it) is named in UTF-8 too. Under Wine the shell passes it
    // in UTF-8 and Windows hands it to the program in its ANSI code page,
    // Windows-1252, where it is not UTF-8 either.
    const QString name = UnderWine ? QStringLiteral("'/nonexistent/et\\303\\240.csv'")
                                   : QStringLiteral("'/nonexistent/et\\340.csv'");
    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf %1)\"").arg(name), Exe});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 2);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.startsWith("nalf_it-batch: cannot open '/nonexistent/et\xC3\xA0.csv'"), err.constData());
}

// Three thousand lines (or `lines`) of every kind: good cases with sample
// sizes from 3 to 200,000 (so blocks hold from one case to hundreds),
// refused entries, results that are not finite, empty lines, all three line
// ends.
QByteArray GeneratedCases(int lines = 3000)
{
    QByteArray text = "mean_x;sd_x;mean_y;sd_y;r;n;x;y\r\n";
    const char* lineEnds[] = {"\n", "\r\n", "\r"};
    for (int i = 1; i <= lines; ++i) {
        const QByteArray n = QByteArray::number(i % 400 == 0 ? 200000 - i : i % 50 == 0 ? 5000 + i : 3 + i % 40);
        if (i % 13 == 0)
            text += "100;15;50;10;0.6;" + n + ";7O;55";
        else if (i % 29 == 0)
            text += "0;0." + QByteArray(315, '0') + "1;0;1;0.5;" + n + ";1;1";
        else if (i % 31 != 0)
            text += QByteArray::number(90 + i % 37) + ";" + QByteArray::number(10 + i % 7) + ".25;"
                    + QByteArray::number(45 + i % 23) + ";8;" + (i % 2 ? "0." : "-0.") + QByteArray::number(i % 10) + ";"
                    + n + ";" + QByteArray::number(60 + i % 61) + ";" + QByteArray::number(30 + i % 41);
        text += lineEnds[i % 3];
    }
    return text;
}

// The number of jobs changes how the work is shared, never a byte of the
// output, in CSV or in --report, on standard output or standard error; and
// the CSV is the rows the evaluator gives line by line, in input order.
void TestBatchCommand::sameOutputForEveryJobCount()
{
    const QByteArray input = GeneratedCases();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cases.csv"));
    QVERIFY(WriteFile(path, input));

    // Semicolons between the fields: the Italian convention.
    std::string expected(ItalianHeader.toStdString());
    {
        batch::CaseEvaluator evaluator('.');
        for (const batch::InputCase& c : batch::ReadCases(input.toStdString()))
            batch::AppendCsvRow(expected, c.line, batch::Evaluate(evaluator, c.fields), false, batch::ItalianCsv);
    }

    for (const bool report : {false, true}) {
        Run first;
        for (const char* jobs : {"1", "2", "3", "8"}) {
            QStringList args = {QStringLiteral("--jobs"), QString::fromLatin1(jobs), path};
            if (report)
                args.prepend(QStringLiteral("--report"));
            const Run run = RunBatch(args);
            QCOMPARE(run.exitCode, 1);
            if (!report)
                QCOMPARE(run.out, QByteArray::fromStdString(expected));
            if (first.exitCode < 0) {
                first = run;
                QVERIFY(!run.out.isEmpty());
                QCOMPARE(run.err.isEmpty(), !report);
                continue;
            }
            QVERIFY2(run.out == first.out, jobs);
            QVERIFY2(run.err == first.err, jobs);
        }
    }
}

// The rows a terminal shows for bytes, and the row the cursor is left on: a
// CR returns to the row's start, later characters overwrite earlier ones, an
// LF starts a new row (as a terminal's usual output mode does). Trailing
// spaces are dropped.
QByteArrayList TerminalRows(const QByteArray& bytes)
{
    QByteArrayList rows = {QByteArray()};
    qsizetype column = 0;
    for (const char c : bytes) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            rows << QByteArray();
            column = 0;
        } else {
            QByteArray& row = rows.last();
            if (column < row.size())
                row[column] = c;
            else
                row += c;
            ++column;
        }
    }
    for (QByteArray& row : rows) {
        while (row.endsWith(' '))
            row.chop(1);
    }
    return rows;
}

// A run longer than the threshold (here 100 ms instead of two seconds), its
// input trickling in, shows a progress line on a terminal and wipes it at
// the end; a refused case's message (--report) gets a clean row of its own.
void TestBatchCommand::progressOnTerminal()
{
    if (UnderWine)
        QSKIP("Wine draws a Windows console on the terminal, with escape sequences of its own");
    const QList<QByteArray> lines = {"100,15,50,10,0.6,20,70,55\n", "100,0,50,10,0.6,20,70,55\n",
                                     "100,15,50,10,0.6,20,70,55\n"};
    const QByteArray message = "nalf_it-batch: line 2: Errore di input (  Deviazione standard del "
                               "campione di controllo al Test X:  0.000  ) Le deviazioni standard devono "
                               "avere un valore positivo.";
    for (const QString& jobs : {QStringLiteral("--jobs=1"), QStringLiteral("--jobs=2")}) {
        const TerminalRun run = RunOnTerminal({QStringLiteral("--report"), jobs}, lines,
                                              std::chrono::milliseconds(400),
                                              {QStringLiteral("NALF_BATCH_PROGRESS_AFTER_MS=100")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, RunBatch({QStringLiteral("--report")}, lines.join()).out);

        // Drawn at least once; whether before or after the message depends
        // on how the threads ran, so the order is left open.
        const QByteArray& shown = run.terminal;
        QVERIFY2(QRegularExpression(QStringLiteral("\rnalf_it-batch: \\d+ cases?, \\d+/s"))
                     .match(QString::fromUtf8(shown))
                     .hasMatch(),
                 shown.constData());
        QCOMPARE(TerminalRows(shown), (QByteArrayList{message, QByteArray()}));
    }
}

// On a pipe nothing but messages reaches standard error, however long the
// run (the threshold set to zero).
void TestBatchCommand::noProgressOffTerminal()
{
    const Run run = RunBatch({}, GeneratedCases(),
                             {QStringLiteral("LC_ALL=C.UTF-8"), QStringLiteral("NALF_BATCH_PROGRESS_AFTER_MS=0")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray());
}

// A full disk is reported, not ignored.
void TestBatchCommand::writeFailure()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("needs /dev/full");
    QProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(Exe, {Fixtures + QStringLiteral("/cases.csv")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardError(),
             QByteArray("nalf_it-batch: cannot write standard output: No space left on device\n"));
}

void TestBatchCommand::help()
{
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"--report", "--help", "x.csv"}}) {
        const Run run = RunBatch(args);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("Usage: nalf_it-batch [--report] [--jobs N] [--decimal M] [--id-column C]\n"));
        QVERIFY(run.out.contains(Header.trimmed()));
        QCOMPARE(run.err, QByteArray());
    }
}

// The fields of a CSV row of numbers and empty fields (no quoting).
QList<QByteArray> Fields(const QByteArray& row) { return row.split(','); }

// The rows of a CSV output after its header, which must be `header`.
QList<QByteArray> Rows(const QByteArray& out, const QByteArray& header)
{
    if (!out.startsWith(header) || !out.endsWith('\n'))
        return {};
    return out.mid(header.size()).chopped(1).split('\n');
}

// The published figures, to the decimals they are given with, found in the
// estimates' columns by name: a case of 130 against controls with mean 100,
// SD 15, n 30 as task X, beside a task Y with no deviation; then the first
// worked example with its tasks swapped, so that its task X is task Y.
void TestBatchCommand::estimateColumns_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("column");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("decimals");

    const auto row = [](int line, const char* column, double expected, int decimals) {
        QTest::addRow("line %d %s", line, column) << line << QByteArray(column) << expected << decimals;
    };
    row(1, "x_z_cc", 2.00, 2);
    row(1, "x_z_cc_lower", 1.37, 2);
    row(1, "x_z_cc_upper", 2.62, 2);
    row(1, "x_t", 1.967, 3);
    row(1, "x_p_one_tailed", 0.029, 3);
    row(1, "x_p_two_tailed", 0.059, 3);
    row(1, "x_percent_below", 97.06, 2);
    row(1, "x_percent_below_lower", 91.45, 2);
    row(1, "x_percent_below_upper", 99.56, 2);
    row(1, "y_z_cc", 0, 17);
    row(1, "y_t", 0, 17);
    row(1, "y_p_one_tailed", 0.5, 17);
    row(1, "y_p_two_tailed", 1, 17);
    row(1, "y_percent_below", 50, 17);
    row(1, "z_dcc", 2.236, 3);  // 2 / sqrt(0.8)
    row(2, "x_z_cc", 0.5, 17);
    row(2, "y_z_cc", -2, 17);
    row(2, "y_t", -1.9518, 4);
    row(2, "y_percent_below", 3.293, 3);
    row(2, "y_percent_below_lower", 0.289, 3);
    row(2, "y_percent_below_upper", 11.07, 2);
    row(2, "z_dcc", 2.795, 3);
}

void TestBatchCommand::estimateColumns()
{
    QFETCH(int, line);
    QFETCH(QByteArray, column);
    QFETCH(double, expected);
    QFETCH(int, decimals);

    static const Run run = RunBatch({QStringLiteral("--estimates")},
                                    "100,15,50,10,0.6,30,130,50\n50,10,100,15,0.6,20,55,70\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QList<QByteArray> rows = Rows(run.out, EstimatesHeader);
    QCOMPARE(rows.size(), 2);
    const QList<QByteArray> fields = Fields(rows[line - 1]);
    const qsizetype at = Fields(EstimatesHeader.trimmed()).indexOf(column);
    QVERIFY(at > 0);
    QCOMPARE(fields.size(), 28);
    QCOMPARE(fields[0], QByteArray::number(line));
    const double got = ParseDouble(fields[at]);
    QVERIFY2(std::fabs(got - expected) <= 0.5 * std::pow(10.0, -decimals), fields[at].constData());
}

void TestBatchCommand::estimatesAreTheLibrarys_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<double>("level");
    QTest::addColumn<QStringList>("environment");

    const QStringList c = {"LC_ALL=C.UTF-8"};
    QTest::newRow("default level") << QStringList{"--estimates"} << 0.95 << c;
    QTest::newRow("--level 0.99") << QStringList{"--estimates", "--level", "0.99"} << 0.99 << c;
    QTest::newRow("--level=0.5 first") << QStringList{"--level=0.5", "--estimates"} << 0.5 << c;
    QTest::newRow("exponent") << QStringList{"--estimates", "--level", "9e-1"} << 0.9 << c;
    QTest::newRow("the point under Italian settings")
        << QStringList{"--estimates", "--level", "0.8"} << 0.8 << QStringList{"LC_ALL=it_IT.UTF-8"};
}

// Every estimate written is the double the statistics compute, at the level
// asked for, bit for bit; the test's own columns are those of a run without
// the estimates.
void TestBatchCommand::estimatesAreTheLibrarys()
{
    QFETCH(QStringList, args);
    QFETCH(double, level);
    QFETCH(QStringList, environment);

    const auto [input, inputs] = KnownCases();
    const Run run = RunBatch(args, input, environment);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QList<QByteArray> rows = Rows(run.out, EstimatesHeader);
    const QList<QByteArray> plainRows = Rows(RunBatch({}, input).out, Header);
    QCOMPARE(rows.size(), qsizetype(inputs.size()));
    QCOMPARE(plainRows.size(), qsizetype(inputs.size()));

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const QList<QByteArray> f = Fields(rows[qsizetype(i)]);
        const QList<QByteArray> plain = Fields(plainRows[qsizetype(i)]);
        QCOMPARE(f.size(), 28);
        QCOMPARE(f.mid(0, 8), plain.mid(0, 8));
        QCOMPARE(f[27], plain[8]);

        const DiscrepancyResult r = ComputeDiscrepancy(inputs[i]);
        const CaseEstimates e = EstimateCase(r.zX, r.zY, inputs[i].correlation,
                                             static_cast<int>(inputs[i].sampleSize), level);
        std::vector<double> expected;
        for (const TaskEstimates& task : {e.x, e.y})
            expected.insert(expected.end(), {task.zCc, task.zCcLower, task.zCcUpper, task.t, task.pOneTailed,
                                             task.pTwoTailed, task.percentBelow, task.percentBelowLower,
                                             task.percentBelowUpper});
        expected.push_back(e.zDcc);
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const QByteArray& field = f[qsizetype(k) + 8];
            QVERIFY2(std::isfinite(expected[k]), "every estimate of these cases can be computed");
            const double got = ParseDouble(field);
            if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(expected[k]))
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3").arg(i + 1).arg(k + 9)
                                     .arg(QString::fromLatin1(field))));
        }
    }
}

// With the estimates, taking their columns out leaves the output without
// them, refusals and exit status included.
void TestBatchCommand::estimatesLeaveTheTestAlone()
{
    const Run run = RunBatch({QStringLiteral("--estimates"), Fixtures + QStringLiteral("/cases.csv")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QByteArray());
    QVERIFY(run.out.startsWith(EstimatesHeader));
    QByteArray without = Header;
    for (const QByteArray& row : Rows(run.out, EstimatesHeader)) {
        // The first 27 commas end the fields before the error, which may hold more.
        qsizetype ends[27];
        qsizetype at = -1;
        for (qsizetype& end : ends) {
            at = row.indexOf(',', at + 1);
            QVERIFY(at >= 0);
            end = at;
        }
        without += row.left(ends[7]) + row.mid(ends[26]) + '\n';
    }
    QCOMPARE(without, ReadFile(Fixtures + QStringLiteral("/cases.expected.csv")));
}

// A case the test computes whose intervals cannot be found (its z is a
// trillion) keeps its row: only those cells are empty.
void TestBatchCommand::estimateNotComputable()
{
    const Run run = RunBatch({QStringLiteral("--estimates")}, "0,0.000001,0,1,0.5,20,1000000,0\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QList<QByteArray> rows = Rows(run.out, EstimatesHeader);
    QCOMPARE(rows.size(), 1);
    const QList<QByteArray> f = Fields(rows[0]);
    const QList<QByteArray> names = Fields(EstimatesHeader.trimmed());
    QCOMPARE(f.size(), names.size());
    const QList<QByteArray> empty = {"x_z_cc_lower", "x_z_cc_upper", "x_percent_below_lower",
                                     "x_percent_below_upper", "error"};
    for (qsizetype k = 0; k < names.size(); ++k)
        QVERIFY2(f[k].isEmpty() == empty.contains(names[k]), names[k].constData());
    QCOMPARE(f[names.indexOf("x_z_cc")], QByteArray("1e+12"));
    QCOMPARE(f[names.indexOf("x_percent_below")], QByteArray("100"));
}

// The estimates are computed on the worker threads: the number of jobs
// changes no byte of them either.
void TestBatchCommand::estimatesSameForEveryJobCount()
{
    const QByteArray input = GeneratedCases(450);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cases.csv"));
    QVERIFY(WriteFile(path, input));

    std::string expected(QByteArray(EstimatesHeader).replace(',', ';').toStdString());
    {
        batch::CaseEvaluator evaluator('.');
        for (const batch::InputCase& c : batch::ReadCases(input.toStdString())) {
            batch::CaseOutcome outcome = batch::Evaluate(evaluator, c.fields);
            batch::ComputeEstimates(outcome, 0.9);
            batch::AppendCsvRow(expected, c.line, outcome, true, batch::ItalianCsv);
        }
    }
    QByteArray first;
    for (const char* jobs : {"1", "2", "3"}) {
        const Run run = RunBatch({QStringLiteral("--estimates"), QStringLiteral("--level=0.9"),
                                  QStringLiteral("--jobs"), QString::fromLatin1(jobs), path});
        QCOMPARE(run.exitCode, 1);
        // The estimates go through the maths library's exp, log and gamma
        // functions, whose last bits differ between Windows and Linux; the
        // Windows build must agree with itself.
        if (UnderWine)
            QVERIFY2(first.isEmpty() || run.out == first, jobs);
        else
            QVERIFY2(run.out == QByteArray::fromStdString(expected), jobs);
        QCOMPARE(run.err, QByteArray());
        first = run.out;
    }
}

// --help names the option and describes each estimate column on a line of
// its own.
void TestBatchCommand::helpDescribesEstimates()
{
    const Run run = RunBatch({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("\n       nalf_it-batch --estimates [--level L] [other options] [FILE]\n"));
    QVERIFY(run.out.contains("\n  --estimates  "));
    QVERIFY(run.out.contains("\n  --level L    "));
    QVERIFY(run.out.contains("y_"));
    QList<QByteArray> described = Fields(EstimatesHeader.trimmed()).mid(8, 9);
    described << "z_dcc";
    for (const QByteArray& name : described)
        QVERIFY2(run.out.contains("\n  " + name + ' '), name.constData());
    for (const QByteArray& line : run.out.split('\n'))
        QVERIFY2(line.size() <= 79, line.constData());
}

// The mark's warning after a figure's caption and text, as the CSV shows it.
QByteArray MarkRefusal(const char* caption, const char* text, const char* reason)
{
    return QByteArray("Errore di input (  ") + caption + "  " + text + "  ) " + reason;
}
const char* const OtherThanComma = "In questo file il separatore decimale \xC3\xA8 la virgola, non il punto "
                                   "(il separatore delle migliaia non va scritto).";
const char* const OtherThanPoint = "In questo file il separatore decimale \xC3\xA8 il punto, non la virgola "
                                   "(il separatore delle migliaia non va scritto).";

// The first figure with a decimal mark fixes the file's; a figure with the
// other mark, or both, is refused and never read as another number.
void TestBatchCommand::decimalMark_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");

    const QByteArray good = "100;15;50;10;0,6;20;70;55\n";
    QTest::newRow("comma file") << QStringList{} << good + "\"100,0\";\"15\";50;10;\"0,60\";20;70,0;55\n"
                                << ItalianHeader + "1" + ItalianFirstExample + "2" + ItalianFirstExample << 0;
    QTest::newRow("point file, comma separated")
        << QStringList{} << QByteArray("100.0,15,50,10,0.6,20,70,55\n") << Header + "1" + FirstExample << 0;
    QTest::newRow("thousands-grouped 1.250 in a comma file")
        << QStringList{} << good + "1.250;15;50;10;0,6;20;70;55\n"
        << ItalianHeader + "1" + ItalianFirstExample + "2;;;;;;;;"
               + MarkRefusal("Media del campione di controllo al Test X:", "1.250", OtherThanComma) + "\n"
        << 1;
    QTest::newRow("comma in a point file")
        << QStringList{} << QByteArray("100,15,50,10,0.6,20,70,55\n\"1,5\",15,50,10,0.6,20,70,55\n")
        << Header + "1" + FirstExample + "2,,,,,,,,\""
               + MarkRefusal("Media del campione di controllo al Test X:", "1,5", OtherThanPoint) + "\"\n"
        << 1;
    QTest::newRow("a line that mixes them: the first mark counts")
        << QStringList{} << QByteArray("100;15,5;50;10.5;0,6;20;70;55\n")
        << ItalianHeader + "1;;;;;;;;"
               + MarkRefusal("Deviazione standard del campione di controllo al Test Y:", "10.5", OtherThanComma) + "\n"
        << 1;
    QTest::newRow("thousands and decimals in one figure")
        << QStringList{} << good + "\"1.250,5\";15;50;10;0,6;20;70;55\n"
        << ItalianHeader + "1" + ItalianFirstExample + "2;;;;;;;;"
               + MarkRefusal("Media del campione di controllo al Test X:", "1.250,5",
                             "Il numero contiene sia il punto sia la virgola: in questo file il separatore "
                             "decimale \xC3\xA8 la virgola e il separatore delle migliaia non va scritto.")
               + "\n"
        << 1;
    QTest::newRow("a refused first case still fixes the mark")
        << QStringList{} << QByteArray("100;0;50;10;0,6;20;70;55\n100;15;50;10;0.6;20;70;55\n")
        << ItalianHeader + "1;;;;;;;;Errore di input (  Deviazione standard del campione di controllo al Test X:  "
               "0.000  ) Le deviazioni standard devono avere un valore positivo.\n2;;;;;;;;"
               + MarkRefusal("Correlazione tra il test X ed il test Y nel campione di controllo:", "0.6", OtherThanComma)
               + "\n"
        << 1;
    // Whole numbers first: the first mark seen later decides, so a grouped
    // "1.250" there is 1.25; --decimal fixes the mark from the start.
    const QByteArray wholeFirst = "100,15,50,10,0,20,70,55\n1.250,15,50,10,0,20,70,55\n";
    const QByteArray asWritten = RunBatch({}, "100,15,50,10,0,20,70,55\n1.25,15,50,10,0,20,70,55\n").out;
    QTest::newRow("whole numbers first, then 1.250: a point file") << QStringList{} << wholeFirst << asWritten << 0;
    const QByteArray firstRow = asWritten.split('\n')[1];
    QTest::newRow("whole numbers first, --decimal ,")
        << QStringList{"--decimal", ","} << wholeFirst
        << ItalianHeader + QByteArray(firstRow).replace(',', ';').replace('.', ',') + "\n2;;;;;;;;"
               + MarkRefusal("Media del campione di controllo al Test X:", "1.250", OtherThanComma) + "\n"
        << 1;
    QTest::newRow("--decimal . refuses decimal commas")
        << QStringList{"--decimal=."} << good
        << ItalianHeader + "1;;;;;;;;"
               + MarkRefusal("Correlazione tra il test X ed il test Y nel campione di controllo:", "0,6", OtherThanPoint)
               + "\n"
        << 1;
    QTest::newRow("--decimal , on a point file")
        << QStringList{"--decimal", ","} << QByteArray("100,15,50,10,0.6,20,70,55\n")
        << ItalianHeader + "1;;;;;;;;"
               + MarkRefusal("Correlazione tra il test X ed il test Y nel campione di controllo:", "0.6", OtherThanComma)
               + "\n"
        << 1;
    QTest::newRow("header of text does not fix the mark")
        << QStringList{} << QByteArray("Media X (es. 45.3);DS X;Media Y;DS Y;r;n;X;Y\n100;15;50;10;0,6;20;70;55\n")
        << ItalianHeader + "2" + ItalianFirstExample << 0;
}

void TestBatchCommand::decimalMark()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);

    const Run run = RunBatch(args, input);
    QCOMPARE(run.out, output);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.err, QByteArray());
}

void TestBatchCommand::outputConvention_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("italian");

    const QByteArray points = "100,15,50,10,0.6,20,70,55\n";
    const QByteArray semicolons = "100;15;50;10;0.6;20;70;55\n";
    const QByteArray commas = "100\t15\t50\t10\t0,6\t20\t70\t55\n";
    QTest::newRow("commas and points") << QStringList{} << points << false;
    QTest::newRow("semicolons") << QStringList{} << semicolons << true;
    QTest::newRow("decimal commas") << QStringList{} << commas << true;
    QTest::newRow("--output-decimal , on commas and points") << QStringList{"--output-decimal", ","} << points << true;
    QTest::newRow("--output-decimal . on semicolons") << QStringList{"--output-decimal=."} << semicolons << false;
    QTest::newRow("--output-decimal . on decimal commas") << QStringList{"--output-decimal", "."} << commas << false;
    QTest::newRow("--decimal , on commas and points, its figures whole")
        << QStringList{"--decimal", ","} << QByteArray("100,15,50,10,0,20,70,55\n") << true;
}

// The CSV follows the input's convention unless --output-decimal says
// which; the figures are the same either way.
void TestBatchCommand::outputConvention()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(bool, italian);

    const Run run = RunBatch(args, input);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QByteArray& header = italian ? ItalianHeader : Header;
    QVERIFY2(run.out.startsWith(header), run.out.constData());
    const QByteArray row = run.out.mid(header.size());
    if (input.contains(",0,"))  // r = 0: another case
        QCOMPARE(row.count(italian ? ';' : ','), 8);
    else
        QCOMPARE(row, "1" + (italian ? ItalianFirstExample : FirstExample));
}

// Every figure of the Italian CSV, the estimates' exponent forms included,
// is the point CSV's with a comma for the point, field for field.
void TestBatchCommand::italianNumbersReadBack()
{
    QByteArray input = KnownCases().first;
    input += "100,15,50,10,0.6,20,10,100\n0,0.000001,0,1,0.5,20,1000000,0\n";
    const Run point = RunBatch({QStringLiteral("--estimates")}, input);
    const Run italian = RunBatch({QStringLiteral("--estimates"), QStringLiteral("--output-decimal=,")}, input);
    QCOMPARE(point.exitCode, 0);
    QCOMPARE(italian.exitCode, 0);
    QVERIFY(point.out.contains("e-"));
    QVERIFY(!italian.out.contains('.'));
    QCOMPARE(italian.out, QByteArray(point.out).replace(',', ';').replace('.', ','));
}

void TestBatchCommand::idColumn_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("first column, named by the header")
        << QStringList{"--id-column", "1"}
        << QByteArray("Paziente;Media X;DS X;Media Y;DS Y;r;n;X;Y\nP01;100;15;50;10;0,6;20;70;55\n"
                      "\"P;02\";100;15;50;10;0,6;20;70\n")
        << "line;Paziente;z_x;z_y;t;df;p_two_tailed;p_one_tailed;percent_larger;error\n2;P01"
               + ItalianFirstExample + "3;\"P;02\";;;;;;;;" + EmptyScoreY.mid(8);
    QTest::newRow("last column, no header: named id")
        << QStringList{"--id-column=9"} << QByteArray("100,15,50,10,0.6,20,70,55,Rossi M.,,\n")
        << "line,id,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,error\n1,Rossi M." + FirstExample;
    QTest::newRow("header with an accent, Windows-1252")
        << QStringList{"--id-column", "9"}
        << QByteArray("a;b;c;d;e;f;g;h;Identit\xE0\n100;15;50;10;0.6;20;70;55;\xE8\n")
        << "line;Identit\xC3\xA0;z_x;z_y;t;df;p_two_tailed;p_one_tailed;percent_larger;error\n2;\xC3\xA8"
               + ItalianFirstExample;
    QTest::newRow("a tenth field is refused")
        << QStringList{"--id-column", "1"} << QByteArray("P1,100,15,50,10,0.6,20,70,55,1\n")
        << QByteArray("line,id,z_x,z_y,t,df,p_two_tailed,p_one_tailed,percent_larger,error\n1,P1,,,,,,,,"
                      "\"Errore di input La riga ha 10 campi: un caso ne ha 9, l'identificativo e 8 numeri.\"\n");
}

// --id-column: the identifier is copied after the line number and is no figure.
void TestBatchCommand::idColumn()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);

    const Run run = RunBatch(args, input);
    QCOMPARE(run.out, output);
    QCOMPARE(run.err, QByteArray());
}

void TestBatchCommand::spreadsheetFileRefused_data()
{
    QTest::addColumn<QByteArray>("start");

    // Byte arrays, so that each length is that of the bytes written.
    static constexpr char zip[] = "PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00";
    static constexpr char ole[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00\x00\x00";
    QTest::newRow("ZIP: .xlsx, .ods") << QByteArray(zip, sizeof zip - 1);
    QTest::newRow("OLE: .xls") << QByteArray(ole, sizeof ole - 1);
    QTest::newRow("ZIP, shorter than its header") << QByteArray("PK\x03\x04");
}

// A spreadsheet's own file is refused at once with one message and status
// 2, nothing written, from a file or from standard input.
void TestBatchCommand::spreadsheetFileRefused()
{
    QFETCH(QByteArray, start);
    const QByteArray bytes = start + QByteArray(3000, 'x') + "\n1,2,3\n";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("casi.xlsx"));
    QVERIFY(WriteFile(path, start == "PK\x03\x04" ? start : bytes));

    for (const bool fromFile : {true, false}) {
        const Run run = fromFile ? RunBatch({path}) : RunBatch({}, start == "PK\x03\x04" ? start : bytes);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        const QByteArray name = fromFile ? "'" + path.toUtf8() + "'" : QByteArray("standard input");
        QCOMPARE(run.err, "nalf_it-batch: " + name + " is a spreadsheet file (.xlsx, .ods or .xls), not CSV text: "
                                                     "save the sheet as CSV (File > Save As, or Salva con nome, "
                                                     "type CSV) and give that file (see --help)\n");
    }
}

void TestBatchCommand::utf16Input_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("little-endian, as Excel saves Unicode text") << false;
    QTest::newRow("big-endian") << true;
}

// A UTF-16 file with its byte-order mark reads as the same text in UTF-8:
// same output, no NUL byte in the messages.
void TestBatchCommand::utf16Input()
{
    QFETCH(bool, bigEndian);
    const QString text = QStringLiteral("Media X\tDS X\tMedia Y\tDS Y\tr\tNumerosit\u00E0\tX\tY\r\n"
                                        "100\t15\t50\t10\t0,6\t20\t70\t55\r\n\t\t\t\t\t\t\t\r\n"
                                        "100\t15\t50\t10\t0,6\t20\t\u201370\t55\r\n");
    QByteArray utf16(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        utf16 += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    const Run utf8 = RunBatch({}, text.toUtf8());
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("--report")}}) {
        const Run run = RunBatch(args, utf16);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!run.out.contains('\0'));
        QVERIFY(!run.err.contains('\0'));
        QCOMPARE(run, RunBatch(args, text.toUtf8()));
    }
    QCOMPARE(utf8.out, ItalianHeader + "2" + ItalianFirstExample
                           + "4;;;;;;;;Errore di input (  Punteggio del soggetto al test X:  \xE2\x80\x93" "70  )  "
                             "Inserire solo dati numerici.\n");
}

QTEST_GUILESS_MAIN(TestBatchCommand)
#include "tst_batch_command.moc"
