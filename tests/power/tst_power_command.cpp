// nalf_it-power as a user runs it: the real executable's exit statuses and
// bytes. The tables of cases run in the test's process (tst_power_run).
//
// The program under test is the one built here, or NALF_POWER_PROGRAM (such
// as nalf_it-power.exe), started through NALF_POWER_EMULATOR when that is
// set (such as "wine").

#include <QTest>

#include <QFile>
#include <QTemporaryDir>

#include "support/batch_process.h"

namespace {

// The program's path comes from the build's NALF_POWER_EXE unless NALF_POWER_PROGRAM is set and
// non-empty. It is read once, when the file's statics are initialised, so changing the variable
// during the run has no effect.
const QString Program = qEnvironmentVariableIsEmpty("NALF_POWER_PROGRAM") ? QStringLiteral(NALF_POWER_EXE)
                                                                           : qEnvironmentVariable("NALF_POWER_PROGRAM");
// splitCommand splits the variable the way a shell splits a command line. An unset or empty
// variable gives an empty list, and the program then runs directly. A value of "wine --x" gives
// two words, both placed before the program.
const QStringList Emulator = QProcess::splitCommand(qEnvironmentVariable("NALF_POWER_EMULATOR"));

// Builds the command as emulator words, then the program, then args. It runs the first word with
// the rest as its arguments and input as standard input. LC_ALL=C.UTF-8 fixes the locale the child
// sees.
BatchRun RunPower(const QStringList& args, const QByteArray& input = {})
{
    const QStringList command = Emulator + QStringList{Program} + args;
    return RunBatchProgram(command.first(), command.mid(1), input, {QStringLiteral("LC_ALL=C.UTF-8")});
}

// The comma form of the output header, with its line end, so that a test can prefix it to the
// first data line it expects.
const QByteArray Header = "line,test,effect_x,effect_y,r,alpha,tails,case,n,power,limit,error\n";

} // namespace

class TestPowerCommand : public QObject {
    Q_OBJECT

private slots:
    void help();
    void usageError();
    void scenarioFromOptions();
    void fileWithARefusedRow();
    void standardInput();
    void missingFile();
};

void TestPowerCommand::help()
{
    const BatchRun run = RunPower({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("Uso: nalf_it-power"));
    QVERIFY(run.out.contains("random (predefinito)"));
    QVERIFY(run.out.contains("fixed:"));
    QCOMPARE(run.err, QByteArray());
}

void TestPowerCommand::usageError()
{
    const BatchRun run = RunPower({QStringLiteral("--power=3")});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY(run.err.startsWith("nalf_it-power: opzione sconosciuta '--power'"));
}

void TestPowerCommand::scenarioFromOptions()
{
    const BatchRun run = RunPower({QStringLiteral("--test=deficit"), QStringLiteral("--effect-x=-2"),
                                   QStringLiteral("--target-power"), QStringLiteral("0.6")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith(Header + "1,deficit,-2,,,0.05,1,random,24,0.60"));
    // The line ends in a comma and a line end, so the error column is empty.
    QVERIFY(run.out.endsWith(",\n"));
    QCOMPARE(run.err, QByteArray());
}

void TestPowerCommand::fileWithARefusedRow()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("scenari.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Semicolons and the decimal comma in "0,1" make the output Italian: semicolon-separated, with
    // decimal figures quoted. Lines end in CRLF, and the third row's n of 2 is refused.
    file.write("test;effect_x;n;alpha\r\ndeficit;-2;10;0,1\r\ndeficit;-2;2;\r\n");
    file.close();
    const BatchRun run = RunPower({path});
    // Status 1 because one row is refused while the other is still computed.
    QCOMPARE(run.exitCode, 1);
    const QList<QByteArray> lines = run.out.split('\n');
    // Splitting at '\n' gives the header, the two rows, and an empty part after the final line
    // end.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QByteArray("line;test;effect_x;effect_y;r;alpha;tails;case;n;power;limit;error"));
    QVERIFY(lines[1].startsWith("2;deficit;-2;;;\"0,1\";1;random;10;\"0,70390"));
    // The refused row keeps only its line number; every other field is empty and the message fills
    // the error column.
    QCOMPARE(lines[2], QByteArray("3;;;;;;;;;;;n: la numerosit\xC3\xA0 dei controlli deve essere un intero da 3 a 100000."));
}

void TestPowerCommand::standardInput()
{
    // With no file argument the program reads standard input.
    const BatchRun run = RunPower({}, "test,effect_x,effect_y,r,n\ndifference,-2,-0.5,0.5,10\n");
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith(Header + "2,difference,-2,-0.5,0.5,0.05,2,random,10,0.24"));
}

void TestPowerCommand::missingFile()
{
    // An unopenable file gives status 2, as a usage error does, not the 1 of a refused row.
    const BatchRun run = RunPower({QStringLiteral("no-such-file.csv")});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.startsWith("nalf_it-power: impossibile aprire 'no-such-file.csv'"));
}

QTEST_GUILESS_MAIN(TestPowerCommand)
#include "tst_power_command.moc"
