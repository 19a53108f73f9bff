// nalf_e2e_drive: the end-to-end tests' steps for scripts, which start the
// program themselves (a package's copy, the Windows build under Wine) and
// let this drive it on their display as the tests do.
//
//   nalf_e2e_drive DISPLAY STEP...
//     compute FIGURES   waits for the worksheet, types FIGURES (separated by
//                       spaces; Tab between them) from the focused entry,
//                       presses "Calcola" and waits for the results window
//     save PATH         saves the results text to PATH through "Salva
//                       l'Output" and the save dialog (PATH as the program
//                       spells it)
//     screenshot NAME   waits for a window of the program, then pictures
//                       the visible ones, <NAME>-worksheet.png and
//                       <NAME>-results.png, into the folder NALF_E2E_SCREENS
//                       names
//     exit              "Esci" in the results window, Yes, and waits until
//                       no window of the program is left
// Exits with 0 when every step succeeded, else 1 with the failing step.

#include <QCoreApplication>
#include <QTextStream>

#include "e2e_support.h"

namespace {

int Fail(const QString& step, const QString& error)
{
    QTextStream(stderr) << "nalf_e2e_drive: " << step << ": " << error << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: nalf_e2e_drive DISPLAY (compute FIGURES | save PATH | "
                               "screenshot NAME | exit)...\n";
        return 2;
    }
    const e2e::Desktop desktop(args.takeFirst());
    QString results;
    while (!args.isEmpty()) {
        const QString step = args.takeFirst();
        QString error;
        if (step == QLatin1String("compute") && !args.isEmpty()) {
            const QString figures = args.takeFirst();
            const QString worksheet = desktop.WaitForWindow(e2e::kWorksheetTitle, 30000);
            if (worksheet.isEmpty())
                return Fail(step, QStringLiteral("no window titled \"%1\"").arg(e2e::kWorksheetTitle));
            const QString keys = figures.simplified().replace(QLatin1Char(' '), QLatin1Char('\t'));
            if (!e2e::TypeIntoWorksheet(desktop, worksheet, keys, &error) ||
                !e2e::Compute(desktop, worksheet, &results, &error))
                return Fail(step, error);
        } else if (step == QLatin1String("save") && !args.isEmpty()) {
            const QString path = args.takeFirst();
            if (results.isEmpty())
                results = desktop.WaitForWindow(e2e::kResultsTitle);
            if (!e2e::SaveResults(desktop, results, path, &error))
                return Fail(step, error);
        } else if (step == QLatin1String("screenshot") && !args.isEmpty()) {
            const QString name = args.takeFirst();
            const bool shown = e2e::WaitFor(
                [&] { return desktop.IsVisible(e2e::kWorksheetTitle) || desktop.IsVisible(e2e::kResultsTitle); },
                30000);
            if (!shown)
                return Fail(step, QStringLiteral("no window of the program to picture"));
            for (const auto& [title, part] : {std::pair{e2e::kWorksheetTitle, "worksheet"},
                                              std::pair{e2e::kResultsTitle, "results"}}) {
                const QStringList windows = desktop.VisibleWindows(title);
                if (!windows.isEmpty())
                    desktop.Screenshot(windows.first(), name + QLatin1Char('-') + QLatin1String(part));
            }
        } else if (step == QLatin1String("exit")) {
            if (results.isEmpty())
                results = desktop.WaitForWindow(e2e::kResultsTitle);
            if (!e2e::AnswerExitWithYes(desktop, results, e2e::ResultsPoint(desktop, results, e2e::kResultsEsci),
                                        &error))
                return Fail(step, error);
            const bool gone = desktop.WaitUntilHidden(e2e::kResultsTitle) &&
                              desktop.WaitUntilHidden(e2e::kWorksheetTitle);
            if (!gone)
                return Fail(step, QStringLiteral("a window of the program stays after \"Esci\" answered Yes"));
        } else {
            return Fail(step, QStringLiteral("unknown step or missing argument"));
        }
    }
    return 0;
}
