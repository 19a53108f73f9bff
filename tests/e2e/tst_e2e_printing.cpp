// Printing from the results window through a real print system: a private
// CUPS scheduler whose PDF queue turns each job into a file, read back with
// pdftotext. Also what happens when there is no default printer at all.

#include <QTest>

#include <memory>

#include "e2e_support.h"

using namespace e2e;

namespace {

const QString kFigures = QStringLiteral("100\t15\t50\t10\t0.6\t20\t70\t55");

// The first worked example's report (empty note, decimal point) as printed
// text: its lines without their blanks at the ends, empty lines dropped,
// which is how pdftotext gives them back.
const QStringList kReportLines = {
    QStringLiteral("NALF_it.EXE: Vorpel"),
    QStringLiteral("INPUTS:"),
    QStringLiteral("Media del campione di controllo al Test X= 100"),
    QStringLiteral("Deviazione standard del campione di controllo al Test X= 15"),
    QStringLiteral("Media del campione di controllo al Test Y= 50"),
    QStringLiteral("Deviazione standard del campione di controllo al Test Y= 10"),
    QStringLiteral("Correlazione tra il test X ed il test Y nel campione di controllo= 0.6"),
    QStringLiteral("Numerosità del campione di controllo= 20"),
    QStringLiteral("Punteggio del soggetto al test X= 70"),
    QStringLiteral("Punteggio del soggetto al test Y= 55"),
    QStringLiteral("OUTPUTS:"),
    QStringLiteral("Punteggio del soggetto al test X espresso in punti z = -2.000"),
    QStringLiteral("Punteggio del soggetto al test Y espresso in punti z = 0.500"),
    QStringLiteral("Risultati dall'applicazione del Vorpel (NALF):"),
    QStringLiteral("t = 2.598, df = 19"),
    QStringLiteral("Probabilità a due code = 0.01766"),
    QStringLiteral("Probabilità ad una coda = 0.00883"),
    QStringLiteral("Stima della percentuale della popolazione del campione normativo con "
                   "discrepanza maggiore"),
    QStringLiteral("del soggetto = 0.883074%"),
};

// The non-empty lines of a printed text with runs of blanks made single, as
// the text layout of a PDF cannot keep the exact count.
QStringList PrintedLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString simple = QString(line).remove(QLatin1Char('\f')).simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

} // namespace

class E2ePrinting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void noDefaultPrinter_data();
    void noDefaultPrinter();
    void printAll();
    void printSelection_data();
    void printSelection();

private:
    // Starts the program on `cupsServer`, computes the first example and
    // returns the results window.
    QString StartAndCompute(const QString& cupsServer);
    void ExitProgram(const QString& results);

    VirtualDisplay display_;
    std::unique_ptr<Desktop> desktop_;
    PrintServer server_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Program> program_;
};

void E2ePrinting::initTestCase()
{
    QString error;
    if (!server_.Start(&error)) {
        // Missing packages or no root are reasons to skip; a scheduler that
        // was there and would not run is a failure.
        if (error.startsWith(QLatin1String("cupsd is not answering")))
            QFAIL(qPrintable(error));
        QSKIP(qPrintable(QStringLiteral("no private print server: ") + error));
    }
    QVERIFY2(display_.Start(&error), qPrintable(error));
    desktop_ = std::make_unique<Desktop>(display_.Name());
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY2(Program::InstallInto(dir_->path(), &error), qPrintable(error));
}

void E2ePrinting::cleanupTestCase()
{
    program_.reset();
    display_.Stop();
    server_.Stop();
}

void E2ePrinting::cleanup()
{
    if (QTest::currentTestFailed()) {
        if (program_)
            qWarning("NALF_it's output:\n%s", program_->Output().constData());
        qWarning("Print server logs:\n%s", qPrintable(server_.Logs()));
    }
    program_.reset();
    for (const QString& pdf : server_.Pdfs())
        QFile::remove(pdf);
}

QString E2ePrinting::StartAndCompute(const QString& cupsServer)
{
    // Each run starts as the first: no data file, the focus in entry 1.
    QFile::remove(dir_->filePath(QStringLiteral("nalf_it.txt")));
    program_ = std::make_unique<Program>(display_.Name());
    QString worksheet;
    QString results;
    QString error;
    if (!StartAndWaitForWorksheet(*program_, *desktop_, dir_->path(), QStringLiteral("C"),
                                  cupsServer, &worksheet, &error) ||
        !TypeIntoWorksheet(*desktop_, worksheet, kFigures, &error) ||
        !Compute(*desktop_, worksheet, &results, &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return results;
}

void E2ePrinting::ExitProgram(const QString& results)
{
    QString error;
    QVERIFY2(ExitThroughConfirm(*desktop_, *program_, results,
                                ResultsPoint(*desktop_, results, kResultsEsci), &error),
             qPrintable(error));
    QCOMPARE(program_->ExitCode(), 0);
}

void E2ePrinting::noDefaultPrinter_data()
{
    QTest::addColumn<bool>("serverRuns");
    // A scheduler that does not answer knows no printer; one whose only
    // queue is not the default must not be used in its place.
    QTest::newRow("no print server") << false;
    QTest::newRow("queue without default") << true;
}

void E2ePrinting::noDefaultPrinter()
{
    QFETCH(bool, serverRuns);
    QString error;
    QVERIFY2(server_.SetUpPdfQueue(false, &error), qPrintable(error));
    const int jobsBefore = server_.JobCount();

    const QString results = StartAndCompute(
        serverRuns ? server_.Socket() : dir_->filePath(QStringLiteral("no-cups.sock")));
    QVERIFY(!results.isEmpty());
    QVERIFY2(ChoosePrintItem(*desktop_, results, 1, &error), qPrintable(error));

    // The error box, titled with the application's name, reads "There is no
    // default printer currently selected."; its text is not reachable from
    // outside the program, its picture is.
    const QString box = desktop_->WaitForWindow(kErrorBoxTitle);
    QVERIFY2(!box.isEmpty(), "\"Stampa tutto\" without a default printer showed no error box");
    QVERIFY2(desktop_->Screenshot(box, kErrorBoxTitle, QStringLiteral("dialog-no-default-printer"), &error),
             qPrintable(error));
    QVERIFY(desktop_->Focus(box));
    QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
    QVERIFY(desktop_->WaitUntilHidden(kErrorBoxTitle));

    // Nothing printed, and the program goes on where it was.
    QCOMPARE(server_.JobCount(), jobsBefore);
    QVERIFY(server_.Pdfs().isEmpty());
    QVERIFY(desktop_->IsVisible(kResultsTitle));
    ExitProgram(results);
}

void E2ePrinting::printAll()
{
    QString error;
    QVERIFY2(server_.SetUpPdfQueue(true, &error), qPrintable(error));
    const int jobsBefore = server_.JobCount();

    const QString results = StartAndCompute(server_.Socket());
    QVERIFY(!results.isEmpty());
    QVERIFY2(ChoosePrintItem(*desktop_, results, 1, &error), qPrintable(error));

    const QString pdf = server_.WaitForPdf(30000);
    QVERIFY2(!pdf.isEmpty(), "\"Stampa tutto\" gave no PDF");
    QCOMPARE(server_.JobCount(), jobsBefore + 1);
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QLatin1String("Risultati dall'applicazione del Vorpel (NALF):")),
             qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("t = 2.598, df = 19")), qPrintable(text));
    QCOMPARE(PrintedLines(text), kReportLines);
    ExitProgram(results);
}

void E2ePrinting::printSelection_data()
{
    QTest::addColumn<int>("selectedLines");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("nothing selected") << 0 << QStringList();
    // Lines 19 and 20 of the report, with the line break after each.
    QTest::newRow("two lines") << 2
                               << QStringList{QStringLiteral(
                                                  "Risultati dall'applicazione del Vorpel (NALF):"),
                                              QStringLiteral("t = 2.598, df = 19")};
}

void E2ePrinting::printSelection()
{
    QFETCH(int, selectedLines);
    QFETCH(QStringList, printed);
    QString error;
    QVERIFY2(server_.SetUpPdfQueue(true, &error), qPrintable(error));
    const int jobsBefore = server_.JobCount();

    const QString results = StartAndCompute(server_.Socket());
    QVERIFY(!results.isEmpty());
    if (selectedLines > 0) {
        // Into the text, to its top, down to line 19, then select with Shift.
        QVERIFY(ClickResults(*desktop_, results, kMemoResults));
        QStringList keys{QStringLiteral("ctrl+Home")};
        for (int i = 0; i < 18; ++i)
            keys << QStringLiteral("Down");
        for (int i = 0; i < selectedLines; ++i)
            keys << QStringLiteral("shift+Down");
        QVERIFY(desktop_->Focus(results));
        QVERIFY(desktop_->Keys(keys));
    }
    QVERIFY2(ChoosePrintItem(*desktop_, results, 2, &error), qPrintable(error));

    if (printed.isEmpty()) {
        const QString warning = desktop_->WaitForWindow(kWarningTitle);
        QVERIFY2(!warning.isEmpty(), "\"Selezione di stampa\" with no selection warned nothing");
        QVERIFY2(desktop_->Screenshot(warning, kWarningTitle, QStringLiteral("dialog-no-selection"), &error),
                 qPrintable(error));
        QVERIFY(desktop_->Focus(warning));
        QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
        QVERIFY(desktop_->WaitUntilHidden(kWarningTitle));
        QCOMPARE(server_.JobCount(), jobsBefore);
        QVERIFY(server_.Pdfs().isEmpty());
    } else {
        const QString pdf = server_.WaitForPdf(30000);
        QVERIFY2(!pdf.isEmpty(), "\"Selezione di stampa\" gave no PDF");
        QCOMPARE(server_.JobCount(), jobsBefore + 1);
        QCOMPARE(PrintedLines(PdfText(pdf)), printed);
    }
    ExitProgram(results);
}

QTEST_GUILESS_MAIN(E2ePrinting)
#include "tst_e2e_printing.moc"
