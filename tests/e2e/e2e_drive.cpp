// nalf_e2e_drive: the road a user takes with the program, with the
// end-to-end tests' steps, for the scripts that check a copy the tests do not
// build (a package's program, the Windows build under Wine):
//
//   nalf_e2e_drive DISPLAY --out DIR --data FILE [--expect DIR]
//                  [--path-prefix PREFIX] [--name NAME] -- COMMAND...
//
// Starts COMMAND (the program, on DISPLAY: COMMAND sets the environment it
// needs) twice. The first time it types the eight figures, presses
// "Calcola", saves the results through "Salva l'Output" and the save dialog
// as DIR/report-1.txt, and leaves through "Esci" and Yes; FILE, the data file
// the program keeps, must then hold the figures. The second time only the
// patient's two scores are typed (the control figures come back from FILE),
// and the results go to DIR/report-2.txt; FILE then holds the new scores.
// Each time the program must end with status 0; its output goes to
// DIR/program-1.log and DIR/program-2.log.
//   --expect DIR2       the two reports must equal DIR2's byte for byte
//   --path-prefix P     P before the report's path as typed into the save
//                       dialog ("Z:" for a program under Wine)
//   --name NAME         with NALF_E2E_SCREENS set, the pictures of the
//                       worksheet at the first start and of the results,
//                       NAME-start.png and NAME-computed.png (each checked:
//                       the window's title, its size, not of one colour)
// Exits with 0 when the road was taken, 1 with the failing step, 2 on a
// wrong command line.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include "e2e_support.h"

namespace {

struct Road {
    QString out;
    QString data;
    QString expect;
    QString pathPrefix;
    QString name;
    QStringList command;
};

// The figures of each start and the data file's line after it.
struct Start {
    QString figures;
    QByteArray dataLine;
};
const Start kStarts[] = {
    {QStringLiteral("100 15 50 10 0.6 20 70 55"), "100 15 50 10 0.6 20 70 55 "},
    {QStringLiteral("71 56"), "100 15 50 10 0.6 20 71 56 "},
};

QByteArray ReadAll(const QString& path, bool* ok = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? file.readAll() : QByteArray();
}

// One start: the figures typed, "Calcola", the results saved to `report`,
// "Esci", Yes, the program's end. False with what went wrong in `error`.
bool TakeStart(const e2e::Desktop& desktop, const Road& road, int k, QString* error)
{
    const QString tag = QString::number(k + 1);
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(QDir(road.out).filePath(QStringLiteral("program-%1.log").arg(tag)));
    program.start(road.command.first(), road.command.mid(1));
    const auto fail = [&](const QString& what) {
        *error = QStringLiteral("start %1: %2").arg(tag, what);
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        return false;
    };
    if (!program.waitForStarted(10000))
        return fail(QStringLiteral("cannot start %1").arg(road.command.join(QLatin1Char(' '))));

    const QString worksheet = desktop.WaitForWindow(e2e::kWorksheetTitle, 60000);
    if (worksheet.isEmpty())
        return fail(QStringLiteral("no window titled \"%1\"").arg(e2e::kWorksheetTitle));
    QString step;
    if (k == 0 && !road.name.isEmpty()
        && !desktop.Screenshot(worksheet, e2e::kWorksheetTitle, road.name + QStringLiteral("-start"), &step))
        return fail(step);
    const QString keys = kStarts[k].figures.simplified().replace(QLatin1Char(' '), QLatin1Char('\t'));
    QString results;
    if (!e2e::TypeIntoWorksheet(desktop, worksheet, keys, &step) || !e2e::Compute(desktop, worksheet, &results, &step))
        return fail(step);
    if (k == 0 && !road.name.isEmpty()
        && !desktop.Screenshot(results, e2e::kResultsTitle, road.name + QStringLiteral("-computed"), &step))
        return fail(step);
    const QString report = QDir(road.out).filePath(QStringLiteral("report-%1.txt").arg(tag));
    QFile::remove(report);
    if (!e2e::SaveResults(desktop, results, road.pathPrefix + report, &step))
        return fail(step);
    if (!e2e::AnswerExitWithYes(desktop, results, e2e::ResultsPoint(desktop, results, e2e::kResultsEsci), &step))
        return fail(step);
    if (!desktop.WaitUntilHidden(e2e::kResultsTitle, 30000) || !desktop.WaitUntilHidden(e2e::kWorksheetTitle, 30000))
        return fail(QStringLiteral("a window of the program stays after \"Esci\" answered Yes"));
    if (!program.waitForFinished(30000))
        return fail(QStringLiteral("the program still runs after \"Esci\" answered Yes"));
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        return fail(QStringLiteral("the program ended with status %1").arg(program.exitCode()));

    bool saved = false;
    const QByteArray bytes = ReadAll(report, &saved);
    if (!saved || bytes.isEmpty())
        return fail(QStringLiteral("no report saved as %1").arg(report));
    if (!road.expect.isEmpty()) {
        const QString expected = QDir(road.expect).filePath(QStringLiteral("report-%1.txt").arg(tag));
        if (bytes != ReadAll(expected))
            return fail(QStringLiteral("%1 differs from %2").arg(report, expected));
    }
    QByteArray line = ReadAll(road.data);
    if (const qsizetype end = line.indexOf('\n'); end >= 0)
        line.truncate(end);
    line.replace("\r", "");
    if (line != kStarts[k].dataLine)
        return fail(QStringLiteral("%1 holds \"%2\", not \"%3\"")
                        .arg(road.data, QString::fromLatin1(line), QString::fromLatin1(kStarts[k].dataLine)));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    Road road;
    const qsizetype dash = args.indexOf(QStringLiteral("--"));
    bool usage = args.size() < 2 || dash < 0 || dash + 1 >= args.size();
    if (!usage) {
        road.command = args.mid(dash + 1);
        args = args.mid(0, dash);
    }
    const QString display = usage ? QString() : args.takeFirst();
    while (!usage && args.size() >= 2) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QLatin1String("--out"))
            road.out = value;
        else if (option == QLatin1String("--data"))
            road.data = value;
        else if (option == QLatin1String("--expect"))
            road.expect = value;
        else if (option == QLatin1String("--path-prefix"))
            road.pathPrefix = value;
        else if (option == QLatin1String("--name"))
            road.name = value;
        else
            usage = true;
    }
    if (usage || !args.isEmpty() || road.out.isEmpty() || road.data.isEmpty()) {
        err << "usage: nalf_e2e_drive DISPLAY --out DIR --data FILE [--expect DIR] [--path-prefix PREFIX] "
               "[--name NAME] -- COMMAND...\n";
        return 2;
    }
    QDir().mkpath(road.out);
    const e2e::Desktop desktop(display);
    for (int k = 0; k < 2; ++k) {
        QString error;
        if (!TakeStart(desktop, road, k, &error)) {
            err << "nalf_e2e_drive: " << error << '\n';
            const QByteArray log =
                ReadAll(QDir(road.out).filePath(QStringLiteral("program-%1.log").arg(k + 1))).right(4000);
            if (!log.isEmpty())
                err << "the program's output:\n" << log << '\n';
            return 1;
        }
    }
    return 0;
}
