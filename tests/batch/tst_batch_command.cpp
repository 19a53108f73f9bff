// nalf_it-batch as a user runs it: the real executable, its exit status,
// its bytes on standard input and output, the terminal's progress line, the
// locale it reads. Each run sets the child's locale itself, so the expected
// separators do not depend on the environment the test runs in. The tables
// of inputs and outputs run in the test's process (tst_batch_run).
//
// The program under test is the one built here, or NALF_BATCH_PROGRAM (such
// as nalf_it-batch.exe), started through NALF_BATCH_EMULATOR when that is set
// (such as "wine"); NALF_BATCH_WINE may instead name one program that runs
// the Windows build under Wine. Where Windows or Wine differ from a POSIX
// system the checks say so.

#include <QTest>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "rules/entry_captions.h"
#include "rules/report.h"
#include "stats/discrepancy.h"
#include "support/batch_expected.h"
#include "support/batch_process.h"
#include "support/string_report_target.h"
#include "text/code_page.h"

namespace {

const QString WineCommand = qEnvironmentVariable("NALF_BATCH_WINE");
const QString Program = !WineCommand.isEmpty()                         ? WineCommand
                        : qEnvironmentVariableIsEmpty("NALF_BATCH_PROGRAM") ? QStringLiteral(NALF_BATCH_EXE)
                                                                            : qEnvironmentVariable("NALF_BATCH_PROGRAM");
const QStringList Emulator = QProcess::splitCommand(qEnvironmentVariable("NALF_BATCH_EMULATOR"));
const bool UnderWine = !WineCommand.isEmpty() || Program.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive);
const QString Fixtures = QStringLiteral(NALF_BATCH_FIXTURES);

// The command line that runs the program under test with args.
QStringList CommandLine(const QStringList& args)
{
    return Emulator + QStringList{Program} + args;
}

using Run = BatchRun;

// The command under test with `input` on standard input and the locale
// settings in `environment` (see RunBatchProgram).
Run RunBatch(const QStringList& args, const QByteArray& input = {},
             const QStringList& environment = {QStringLiteral("LC_ALL=C.UTF-8")})
{
    const QStringList command = CommandLine(args);
    return RunBatchProgram(command.first(), command.mid(1), input, environment);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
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
    QList<QByteArray> argBytes;
    for (const QString& arg : CommandLine(args))
        argBytes << arg.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& arg : argBytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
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

} // namespace

class TestBatchCommand : public QObject {
    Q_OBJECT
private slots:
    void input_data();
    void input();
    void report_data();
    void report();
    void usage_data();
    void usage();
    void fileNameNotUtf8();
    void spreadsheetFileRefused();
    void progressOnTerminal();
    void noProgressOffTerminal();
    void writeFailure();
    void help();
    void helpDescribesEstimates();
};

void TestBatchCommand::input_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");  // standard output
    QTest::addColumn<int>("exitCode");

    QTest::newRow("comma") << QByteArray("100,15,50,10,0.6,20,70,55\n") << Header + "1" + FirstExample << 0;
    QTest::newRow("semicolons, CR LF, a header, no final line break")
        << QByteArray("Media X;DS X;Media Y;DS Y;r;n;X;Y\r\n100;15;50;10;0,6;20;70;55\r\n\r\n100;15;50;10;0,6;20;70;55")
        << ItalianHeader + "2" + ItalianFirstExample + "4" + ItalianFirstExample << 0;
    QTest::newRow("empty input") << QByteArray() << Header << 0;
    // Good and bad rows together: every case is answered, a refused one with
    // the worksheet's warning, and the refusals give status 1.
    QTest::newRow("fixture") << ReadFile(Fixtures + QStringLiteral("/cases.csv"))
                             << ReadFile(Fixtures + QStringLiteral("/cases.expected.csv")) << 1;
}

// The same input through standard input (no FILE and '-') and through a
// file: the same bytes out, nothing on standard error.
void TestBatchCommand::input()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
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
        QCOMPARE(run.out, output);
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
    const std::array<stats::DiscrepancyInputs, 2> inputs = {{
        {100, 15, 50, 10, 0.6, 20, 70, 55},
        {20, 4, 35, 6, -0.2, 11, 26, 29},
    }};
    const std::string refusal = "Errore di input (  Deviazione standard del campione di controllo al Test X:  0"
                                + std::string(1, separator)
                                + "000  ) Le deviazioni standard devono avere un valore positivo.";
    StringReportTarget expected;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        std::array<rules::ReportEntry, 8> entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i] = {rules::EntryCaptions[i], texts[c][i], true};
        rules::AppendResultsReport(expected, {"NALF_it.EXE: Vorpel", rules::NoteCaption, {}, entries,
                            stats::ComputeDiscrepancy(inputs[c]), separator});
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

    QCOMPARE(run.err, "nalf_it-batch: riga 3: Errore di input (  Deviazione standard del campione "
                      "di controllo al Test X:  0" + sep + "000  ) Le deviazioni standard devono "
                      "avere un valore positivo.\n");
}

void TestBatchCommand::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("unknown long option") << QStringList{"--frobnicate"}
                                         << QByteArray("opzione sconosciuta '--frobnicate'");
    QTest::newRow("unknown short option") << QStringList{"-x", "cases.csv"}
                                          << QByteArray("opzione sconosciuta '-x'");
    QTest::newRow("missing file") << QStringList{"/nonexistent/cases.csv"}
                                  << QByteArray("impossibile aprire '/nonexistent/cases.csv': No such file or directory");
    // Windows refuses to open a folder as a file; POSIX opens it and refuses the read.
    QTest::newRow("directory") << QStringList{"--report", "/"}
                               << QByteArray(UnderWine ? "impossibile aprire '/': Permission denied"
                                                       : "impossibile leggere '/': Is a directory");
    QTest::newRow("two files") << QStringList{"a.csv", "b.csv"}
                               << QByteArray("argomento in piu' 'b.csv'");
    QTest::newRow("jobs without a value") << QStringList{"--jobs"}
                                          << QByteArray("all'opzione '--jobs' manca il valore");
    const QByteArray range = ": un numero intero da 1 a 256";
    QTest::newRow("jobs zero") << QStringList{"--jobs", "0"} << "valore di --jobs non valido '0'" + range;
    QTest::newRow("jobs not a number") << QStringList{"--jobs", "two"}
                                       << "valore di --jobs non valido 'two'" + range;
    QTest::newRow("jobs negative") << QStringList{"--jobs=-1"} << "valore di --jobs non valido '-1'" + range;
    QTest::newRow("jobs fraction") << QStringList{"--jobs=1.5"} << "valore di --jobs non valido '1.5'" + range;
    QTest::newRow("jobs empty") << QStringList{"--jobs="} << "valore di --jobs non valido ''" + range;
    QTest::newRow("jobs too many") << QStringList{"--jobs", "257"} << "valore di --jobs non valido '257'" + range;
    QTest::newRow("jobs past unsigned") << QStringList{"--jobs", "99999999999999999999"}
                                        << "valore di --jobs non valido '99999999999999999999'" + range;

    QTest::newRow("estimates with report") << QStringList{"--estimates", "--report"}
                                           << QByteArray("l'opzione '--estimates' va con il CSV, non con '--report'");
    QTest::newRow("report with estimates") << QStringList{"--report", "--estimates", "--level", "0.9"}
                                           << QByteArray("l'opzione '--estimates' va con il CSV, non con '--report'");
    QTest::newRow("level without estimates") << QStringList{"--level", "0.9"}
                                             << QByteArray("l'opzione '--level' richiede '--estimates'");
    QTest::newRow("level= without estimates") << QStringList{"--level=0.99", "cases.csv"}
                                              << QByteArray("l'opzione '--level' richiede '--estimates'");
    QTest::newRow("level without a value") << QStringList{"--estimates", "--level"}
                                           << QByteArray("all'opzione '--level' manca il valore");
    const QByteArray between = ": un numero strettamente compreso tra 0 e 1, come 0.95";
    for (const char* level : {"0", "1", "1.5", "-0.5", "0,9.5", "95%", "abc", "", "nan", "inf", " 0.95", "0.95 "})
        QTest::addRow("level '%s'", level) << QStringList{"--estimates", "--level", QString::fromLatin1(level)}
                                           << "valore di --level non valido '" + QByteArray(level) + "'" + between;
    QTest::newRow("level= empty") << QStringList{"--estimates", "--level="} << "valore di --level non valido ''" + between;
    QTest::newRow("level= 1e0") << QStringList{"--level=1e0", "--estimates"} << "valore di --level non valido '1e0'" + between;
    QTest::newRow("decimal not a mark") << QStringList{"--decimal", "comma"}
                                        << QByteArray("valore di --decimal non valido 'comma': '.' (il punto) o ',' (la virgola)");
    QTest::newRow("output-decimal empty") << QStringList{"--output-decimal="}
                                          << QByteArray("valore di --output-decimal non valido '': '.' (il punto) o ',' (la virgola)");
    QTest::newRow("output-decimal with report") << QStringList{"--report", "--output-decimal", ","}
                                                << QByteArray("l'opzione '--output-decimal' va con il CSV, non con '--report'");
    QTest::newRow("id-column zero") << QStringList{"--id-column", "0"}
                                    << QByteArray("valore di --id-column non valido '0': un numero di colonna da 1 a 9");
    QTest::newRow("id-column past the figures") << QStringList{"--id-column=10"}
                                                << QByteArray("valore di --id-column non valido '10': un numero di colonna da 1 a 9");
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

// A file name that is not UTF-8 (passed through the shell, as QProcess
// would encode it) is named in UTF-8 in the message. Under Wine the shell
// passes it in UTF-8 and Windows hands it to the program in its ANSI code
// page, Windows-1252, where it is not UTF-8 either.
void TestBatchCommand::fileNameNotUtf8()
{
    const QString name = UnderWine ? QStringLiteral("'/nonexistent/et\\303\\240.csv'")
                                   : QStringLiteral("'/nonexistent/et\\340.csv'");
    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$@\" \"$(printf %1)\"").arg(name),
                              QStringLiteral("sh")}
                      + CommandLine({}));
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 2);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.startsWith("nalf_it-batch: impossibile aprire '/nonexistent/et\xC3\xA0.csv'"), err.constData());
}
// A spreadsheet's own file given by name is refused with status 2, the
// message naming it, nothing written.
void TestBatchCommand::spreadsheetFileRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("casi.xlsx"));
    static constexpr char zip[] = "PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00";
    QVERIFY(WriteFile(path, QByteArray(zip, sizeof zip - 1) + QByteArray(3000, 'x')));
    const Run run = RunBatch({path});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, "nalf_it-batch: '" + path.toUtf8() + "' \xC3\xA8 un file di foglio di calcolo (.xlsx, .ods o "
                      ".xls), non un testo CSV: salva il foglio come CSV (File > Salva con nome, tipo Testo CSV) e "
                      "indica quel file (vedi --help)\n");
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
    const QByteArray message = "nalf_it-batch: riga 2: Errore di input (  Deviazione standard del "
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
        QVERIFY2(QRegularExpression(QStringLiteral("\rnalf_it-batch: casi elaborati \\d+, \\d+ al secondo"))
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
    const Run run = RunBatch({}, QByteArray("100,15,50,10,0.6,20,70,55\n").repeated(20000),
                             {QStringLiteral("LC_ALL=C.UTF-8"), QStringLiteral("NALF_BATCH_PROGRESS_AFTER_MS=0")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
}

// A full disk is reported, not ignored.
void TestBatchCommand::writeFailure()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("needs /dev/full");
    QProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    const QStringList command = CommandLine({Fixtures + QStringLiteral("/cases.csv")});
    process.start(command.first(), command.mid(1));
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardError(),
             QByteArray("nalf_it-batch: impossibile scrivere lo standard output: No space left on device\n"));
}

void TestBatchCommand::help()
{
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"--report", "--help", "x.csv"}}) {
        const Run run = RunBatch(args);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("Uso: nalf_it-batch [--report] [--jobs N] [--decimal M] [--id-column C]\n"));
        QVERIFY(run.out.contains(Header.trimmed()));
        QCOMPARE(run.err, QByteArray());
    }
}

// The fields of a CSV row of numbers and empty fields (no quoting).
QList<QByteArray> Fields(const QByteArray& row) { return row.split(','); }

// --help names the option and describes each estimate column on a line of
// its own.
void TestBatchCommand::helpDescribesEstimates()
{
    const Run run = RunBatch({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("\n     nalf_it-batch [--estimates] [--bayes [--prior P]] [--level L]\n"));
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

QTEST_GUILESS_MAIN(TestBatchCommand)
#include "tst_batch_command.moc"
