// The planning tab offscreen, driven through its controls as a user would:
// refusals beside their fields (and in the fields' accessible descriptions),
// the answer shown, a slow search cancelled with Escape and its late result
// dropped, the busy state, the inputs kept, and the columns' reflow.

#include <QtTest>

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <QImage>

#include <chrono>
#include <thread>
#include <QPainter>

#include "analysis_window/planning_tab.h"
#include "analysis_window/power_curve_picture.h"

using analysiswindow::PlanningTab;

class TestPlanningTab : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refusalsBesideTheirFields();
    void answerShown_data();
    void answerShown();
    void slowSearchCancelled();
    void inputsKept();
    void reflowsWhenNarrow();
    void pictureStaysInItsRectangle_data();
    void pictureStaysInItsRectangle();

private:
    QLineEdit* Edit(const char* name) { return tab_->findChild<QLineEdit*>(name); }
    QLabel* Label(const char* name) { return tab_->findChild<QLabel*>(name); }
    void Set(const char* name, const QString& text)
    {
        QLineEdit* edit = Edit(name);
        QVERIFY2(edit != nullptr, name);
        edit->setText(text);
    }
    // Enter in a field, then the computation's end.
    bool Compute(bool* finished)
    {
        QSignalSpy ended(tab_, &PlanningTab::computationEnded);
        QTest::keyClick(Edit("edtEffettoX"), Qt::Key_Return);
        if (ended.isEmpty() && !ended.wait(30000))
            return false;
        *finished = ended.takeFirst().at(0).toBool();
        return true;
    }
    QWidget* window_ = nullptr;
    PlanningTab* tab_ = nullptr;
};

void TestPlanningTab::init()
{
    // Inside a window, as in the program's scrolling panel, so that the tab
    // may be made narrower than its columns side by side.
    window_ = new QWidget;
    window_->resize(1200, 900);
    tab_ = new PlanningTab(',', window_);
    tab_->resize(1200, 900);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    window_->activateWindow();
    Edit("edtEffettoX")->setFocus();
}

void TestPlanningTab::cleanup()
{
    delete window_;
    window_ = nullptr;
    tab_ = nullptr;
    // A search still running writes nothing; the next test starts without it.
    QTRY_COMPARE_WITH_TIMEOUT(PlanningTab::RunningWorkers(), 0, 60000);
}

void TestPlanningTab::refusalsBesideTheirFields()
{
    tab_->findChild<QComboBox*>("cmbTest")->setCurrentIndex(1);
    Set("edtEffettoX", "");
    Set("edtR", "1,5");
    Set("edtAlfa", "0.05");  // a point is accepted under a comma separator
    bool finished = true;
    QVERIFY(Compute(&finished));
    QVERIFY(!finished);
    QLabel* errorX = Label("errore_edtEffettoX");
    QVERIFY(errorX->isVisible());
    QCOMPARE(errorX->text(), QString("Manca l'effetto atteso su X, in deviazioni standard (per esempio -1)."));
    QCOMPARE(Edit("edtEffettoX")->accessibleDescription(), errorX->text());
    QCOMPARE(Label("errore_edtR")->text(), QString("La correlazione deve essere strettamente compresa tra -1 e 1."));
    QVERIFY(!Label("errore_edtAlfa")->isVisible());
    QVERIFY(Edit("edtEffettoX")->hasFocus());  // the first refused field
    QVERIFY(!Label("lblValore1")->isVisible());

    // Corrected, the marks go.
    Set("edtEffettoX", "-1");
    Set("edtR", "0,5");
    QVERIFY(Compute(&finished));
    QVERIFY(finished);
    QVERIFY(!errorX->isVisible());
    QVERIFY(Edit("edtEffettoX")->accessibleDescription().isEmpty());
}

void TestPlanningTab::answerShown_data()
{
    QTest::addColumn<bool>("sampleSize");
    QTest::addColumn<QString>("figure");  // n or the target power
    QTest::addColumn<QStringList>("shown");  // captions and values, in order

    // nalf_it-power --test deficit --effect-x -2 --n 20: power
    // 0.5935830449352382, limit 0.638760031312335; --target-power 0.6: n 24,
    // power 0.6012625837815466.
    QTest::newRow("power at n") << false << "20"
                                << QStringList{"Potenza:", "0,5936",
                                               "Limite della potenza al crescere dei controlli:", "0,6388"};
    QTest::newRow("smallest n") << true << "0,6"
                                << QStringList{"Controlli necessari:", "24", "Potenza:", "0,6013",
                                               "Limite della potenza al crescere dei controlli:", "0,6388"};
    QTest::newRow("unreachable") << true << "0,7"
                                 << QStringList{"Controlli necessari:", "nessuno",
                                                "Limite della potenza al crescere dei controlli:", "0,6388"};
}

void TestPlanningTab::answerShown()
{
    QFETCH(bool, sampleSize);
    QFETCH(QString, figure);
    QFETCH(QStringList, shown);
    Set("edtEffettoX", "-2");
    // Typing in a field chooses its question.
    QLineEdit* field = Edit(sampleSize ? "edtPotenzaDesiderata" : "edtN");
    tab_->findChild<QRadioButton*>(sampleSize ? "rbPotenza" : "rbNumerosita")->setChecked(true);
    field->selectAll();
    QTest::keyClicks(field, figure);
    QVERIFY(tab_->findChild<QRadioButton*>(sampleSize ? "rbNumerosita" : "rbPotenza")->isChecked());
    bool finished = false;
    QVERIFY(Compute(&finished));
    QVERIFY(finished);
    QStringList got;
    for (int i = 1; i <= 3; ++i) {
        QLabel* value = Label(QString("lblValore%1").arg(i).toLatin1());
        if (value->isVisible()) {
            got << Label(QString("lblRisultato%1").arg(i).toLatin1())->text() << value->text();
            QCOMPARE(value->accessibleName() + ":", got[got.size() - 2]);
        }
    }
    QCOMPARE(got, shown);
    if (QTest::currentDataTag() == QString("unreachable"))
        QVERIFY(Label("lblRisposta")->text().startsWith("La potenza desiderata 0,7 non \u00e8 raggiungibile"));
    QCOMPARE(Label("lblStato")->text(), QString("Calcolo completato."));
}

void TestPlanningTab::slowSearchCancelled()
{
    // A computation that runs until it is cancelled, then goes on a while
    // (as a search for the smallest n, which takes no flag, does) and
    // returns a result all the same, which must not be shown.
    std::atomic<bool> release{false};
    tab_->SetComputation([&release](const analysis::PowerQuestion& q, const std::atomic<bool>& cancelled,
                                    analysis::PlanningOutcome& outcome) {
        while (!cancelled.load() || !release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        outcome.answer = analysis::SolvePowerQuestion(q);
        return true;
    });
    tab_->SetBusyDelay(0);
    tab_->findChild<QComboBox*>("cmbTest")->setCurrentIndex(1);
    Set("edtEffettoX", "-2");
    Set("edtEffettoY", "0");
    Set("edtR", "0,5");
    tab_->findChild<QRadioButton*>("rbNumerosita")->setChecked(true);
    Set("edtPotenzaDesiderata", "0,5159");
    QSignalSpy ended(tab_, &PlanningTab::computationEnded);
    QTest::keyClick(Edit("edtEffettoX"), Qt::Key_Return);
    QVERIFY(tab_->IsComputing());
    auto* cancel = tab_->findChild<QPushButton*>("btnAnnulla");
    QVERIFY(cancel->isEnabled());
    QTRY_VERIFY(tab_->findChild<QProgressBar*>("barOccupato")->isVisible());
    QVERIFY(Label("lblStato")->text().startsWith("Calcolo in corso"));
    QVERIFY(PlanningTab::RunningWorkers() > 0);

    QTest::keyClick(Edit("edtEffettoX"), Qt::Key_Escape);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).toBool(), false);
    QVERIFY(!tab_->IsComputing());
    QVERIFY(!cancel->isEnabled());
    QVERIFY(!tab_->findChild<QProgressBar*>("barOccupato")->isVisible());
    QCOMPARE(Label("lblStato")->text(), QString("Calcolo annullato."));

    // The computation ends on its worker; its answer is not shown.
    QVERIFY(PlanningTab::RunningWorkers() > 0);
    release = true;
    QTRY_COMPARE_WITH_TIMEOUT(PlanningTab::RunningWorkers(), 0, 60000);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ended.size(), 1);
    QVERIFY(!Label("lblValore1")->isVisible());
    QCOMPARE(Label("lblRisposta")->text(), QString("Calcolo annullato."));
}

void TestPlanningTab::inputsKept()
{
    tab_->findChild<QComboBox*>("cmbTest")->setCurrentIndex(1);
    Set("edtEffettoX", "-1,25");
    Set("edtEffettoY", "0,5");
    Set("edtR", "0,3");
    tab_->findChild<QComboBox*>("cmbCaso")->setCurrentIndex(1);
    tab_->findChild<QRadioButton*>("rbNumerosita")->setChecked(true);
    Set("edtPotenzaDesiderata", "0,9");
    const std::map<std::string, std::string> inputs = tab_->Inputs();

    PlanningTab other(',');
    other.RestoreInputs(inputs);
    QCOMPARE(other.Inputs(), inputs);
    QCOMPARE(other.findChild<QComboBox*>("cmbTest")->currentIndex(), 1);
    QCOMPARE(other.findChild<QComboBox*>("cmbCode")->currentIndex(), 1);
    QVERIFY(other.findChild<QLineEdit*>("edtR")->isEnabled());
    QVERIFY(other.findChild<QRadioButton*>("rbNumerosita")->isChecked());
    QCOMPARE(other.findChild<QLineEdit*>("edtEffettoX")->text(), QString("-1,25"));

    // A damaged state gives the defaults.
    PlanningTab fresh(',');
    fresh.RestoreInputs({{"test", "?"}, {"effetto_x", std::string("\xFF")}});
    QCOMPARE(fresh.findChild<QLineEdit*>("edtEffettoX")->text(), QString("-2"));
    QCOMPARE(fresh.findChild<QComboBox*>("cmbTest")->currentIndex(), 0);
}

void TestPlanningTab::reflowsWhenNarrow()
{
    QWidget* inputs = Edit("edtEffettoX")->parentWidget()->parentWidget();
    QWidget* results = Label("lblValore1")->parentWidget();
    QTRY_VERIFY(results->x() > inputs->x());
    tab_->resize(tab_->minimumSizeHint().width(), 900);
    QTRY_VERIFY(results->y() > inputs->y() + inputs->height() / 2);
    QCOMPARE(results->x(), inputs->x());
    QVERIFY(tab_->minimumSizeHint().width() < inputs->sizeHint().width() + results->minimumSizeHint().width());
}

void TestPlanningTab::pictureStaysInItsRectangle_data()
{
    QTest::addColumn<bool>("logAxis");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pointSize");  // the font's: the picture scales with it

    QTest::newRow("no curve yet") << false << 0 << 10;
    QTest::newRow("linear axis") << false << 38 << 10;
    QTest::newRow("log axis, large font") << true << 100 << 24;
    QTest::newRow("too small to draw") << false << 38 << 60;
}

void TestPlanningTab::pictureStaysInItsRectangle()
{
    QFETCH(bool, logAxis);
    QFETCH(int, points);
    QFETCH(int, pointSize);
    analysis::PowerCurve curve;
    curve.logAxis = logAxis;
    curve.nLast = logAxis ? 1000 : 40;
    curve.limit = 0.64;
    curve.target = 0.7;  // above the limit: drawn, never reached
    for (int i = 0; i < points; ++i) {
        const int n = logAxis ? static_cast<int>(3 * std::pow(1000 / 3.0, i / double(points - 1))) : 3 + i;
        curve.points.push_back({n, 0.64 * (1 - 1.0 / n)});
    }
    // The power may leave [0, 1] only by rounding; the line is clipped.
    if (points > 0)
        curve.points.back().power = 1.2;

    QImage image(640, 480, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRect inside(40, 30, 500, 360);
    {
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPointSize(pointSize);
        painter.setFont(font);
        analysiswindow::DrawPowerCurve(painter, inside, curve, ',');
    }
    int curvePixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (!inside.contains(x, y))
                QVERIFY2(qAlpha(pixel) == 0, qPrintable(QString("painted at %1,%2").arg(x).arg(y)));
            else if (qRed(pixel) < 0x40 && qGreen(pixel) > 0x40 && qGreen(pixel) < 0x60 && qBlue(pixel) > 0x90)
                ++curvePixels;  // the curve's dark blue
        }
    if (QTest::currentDataTag() == QString("too small to draw") || points == 0)
        QCOMPARE(curvePixels, 0);
    else
        QVERIFY(curvePixels > 200);
}

QTEST_MAIN(TestPlanningTab)
#include "tst_analysis_planning_tab.moc"
