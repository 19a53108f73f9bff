// The Bayesian difference test at the edge of its range (edge_inputs.h: 4 to
// 999,999 controls, r to +-0.95, scores to 8 SDs out, both priors): at every
// one of the 800 inputs the rule and the rule on a grid twice as fine agree to
// the stated accuracy (the p to 1e-6, the bounds to 1e-4 in z and in
// percentage points), and the figures are in range. The worst differences are
// printed, for the record.

#include <QtTest>

#include <algorithm>
#include <cmath>

#include "bayes/bayes_difference.h"
#include "bayes/edge_inputs.h"

using stats::BayesDifference;
using stats::BayesStatus;

class TestBayesEdges : public QObject {
    Q_OBJECT

private slots:
    void finerGridAgreesEverywhere();
};

void TestBayesEdges::finerGridAgreesEverywhere()
{
    struct Figure {
        const char* name;
        double BayesDifference::*field;
        double tolerance;
        double worst = 0;
    };
    Figure figures[] = {{"p", &BayesDifference::pOneTailed, 1e-6},
                        {"z lower", &BayesDifference::zDccLower, 1e-4},
                        {"z upper", &BayesDifference::zDccUpper, 1e-4},
                        {"% lower", &BayesDifference::percentLower, 1e-4},
                        {"% upper", &BayesDifference::percentUpper, 1e-4}};
    QStringList failures;
    for (const bayes_edges::EdgeInput& e : bayes_edges::EdgeInputs()) {
        const BayesDifference coarse = stats::ComputeBayesDifference(e.zX, e.zY, e.r, e.n, 0.95, e.prior);
        const BayesDifference fine = stats::ComputeBayesDifference(e.zX, e.zY, e.r, e.n, 0.95, e.prior, {2});
        const QString name = QString("%1 n %2 r %3 scores %4 %5")
                                 .arg(e.prior == stats::BayesPrior::Calibrated ? "calibrated" : "standard")
                                 .arg(e.n)
                                 .arg(e.r)
                                 .arg(e.zX)
                                 .arg(e.zY);
        if (coarse.status != BayesStatus::Computed || fine.status != BayesStatus::Computed) {
            failures << name + ": not computed";
            continue;
        }
        if (!(coarse.zDccLower <= coarse.zDccUpper && coarse.percentLower <= coarse.percentUpper &&
              coarse.pOneTailed >= 0 && coarse.pOneTailed <= 0.5 + 1e-6))
            failures << name + ": out of range";
        for (Figure& f : figures) {
            const double gap = std::fabs(coarse.*f.field - fine.*f.field);
            f.worst = std::max(f.worst, gap);
            if (!(gap <= f.tolerance))
                failures << QString("%1: %2 %3 against %4").arg(name, f.name).arg(coarse.*f.field, 0, 'g', 12).arg(
                    fine.*f.field, 0, 'g', 12);
        }
    }
    for (const Figure& f : figures)
        qInfo("largest difference from the finer grid, %s: %.3g", f.name, f.worst);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
}

QTEST_APPLESS_MAIN(TestBayesEdges)
#include "tst_bayes_edges.moc"
