// The verdict: every branch of the rules, the boundary p = alpha, the
// directions of a deficit, and the deficit p taken from the estimates.

#include <QtTest>

#include <cmath>
#include <limits>

#include "verdict/verdict.h"

using rules::DeficitDirections;

// Each row feeds the p values, the z scores, the per-task deficit directions and alpha to the
// verdict rules, then compares the Italian verdict text, or the lack of one.
class TestVerdict : public QObject {
    Q_OBJECT

private slots:
    void decides_data();
    void decides();
    void deficitP_data();
    void deficitP();
};

void TestVerdict::decides_data()
{
    QTest::addColumn<double>("pX");
    QTest::addColumn<double>("pY");
    QTest::addColumn<double>("pDifference");
    QTest::addColumn<double>("zX");
    QTest::addColumn<double>("zY");
    QTest::addColumn<bool>("xHigherIsWorse");
    QTest::addColumn<bool>("yHigherIsWorse");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QString>("verdict");

    // pX ≤ alpha, pY > alpha and pDifference ≤ alpha: a deficit at X only, with a significant
    // difference.
    QTest::newRow("classical X") << 0.01 << 0.4 << 0.02 << -3.0 << 0.2 << false << false << 0.05
                                 << "dissociazione classica: deficit a X, Y nella norma";
    QTest::newRow("classical Y") << 0.3 << 0.001 << 0.003 << 0.5 << -3.5 << false << false << 0.05
                                 << "dissociazione classica: deficit a Y, X nella norma";
    // Both deficits and the difference are significant. The worse task is chosen by z in the
    // deficit direction: -4.5 is further below zero than -2.3, so X is worse.
    QTest::newRow("strong, X worse") << 0.0001 << 0.02 << 0.01 << -4.5 << -2.3 << false << false << 0.05
                                     << "dissociazione forte: deficit a X e Y, X peggiore";
    QTest::newRow("strong, Y worse") << 0.03 << 0.00001 << 0.001 << -2.1 << -5.0 << false << false << 0.05
                                     << "dissociazione forte: deficit a X e Y, Y peggiore";
    // Both deficits are significant, but pDifference 0.6 > alpha leaves no dissociation.
    QTest::newRow("both, no difference") << 0.01 << 0.02 << 0.6 << -2.8 << -2.5 << false << false << 0.05
                                         << "deficit a X e Y, differenza non significativa";
    QTest::newRow("X only, no difference") << 0.04 << 0.2 << 0.3 << -2.0 << -1.0 << false << false << 0.05
                                           << "deficit a X (differenza non significativa)";
    QTest::newRow("Y only, no difference") << 0.2 << 0.04 << 0.3 << -1.0 << -2.0 << false << false << 0.05
                                           << "deficit a Y (differenza non significativa)";
    // Neither task has a deficit, yet pDifference 0.01 is significant, and the text says so.
    QTest::newRow("difference only") << 0.5 << 0.3 << 0.01 << 0.0 << 2.0 << false << false << 0.05
                                     << "nessun deficit (differenza significativa)";
    QTest::newRow("nothing") << 0.5 << 0.3 << 0.4 << 0.0 << 0.5 << false << false << 0.05 << "nessun deficit";
    // A p equal to alpha is significant; just above it is not.
    QTest::newRow("p at alpha") << 0.05 << 0.5 << 0.05 << -1.9 << 0.0 << false << false << 0.05
                                << "dissociazione classica: deficit a X, Y nella norma";
    // pX 0.0500001 now exceeds alpha, so X has no deficit, while pDifference still equals alpha
    // and stays significant.
    QTest::newRow("p above alpha") << 0.0500001 << 0.5 << 0.05 << -1.9 << 0.0 << false << false << 0.05
                                   << "nessun deficit (differenza significativa)";
    // With alpha 0.01, pX and pDifference of 0.02 are both above it, so these values, which would
    // count at 0.05, give no deficit.
    QTest::newRow("alpha 0.01") << 0.02 << 0.5 << 0.02 << -2.3 << 0.0 << false << false << 0.01
                                << "nessun deficit";
    // Worse follows the deficit direction: for a task scored as errors the
    // higher z is the worse.
    QTest::newRow("strong, X errors, X worse") << 0.001 << 0.01 << 0.001 << 4.0 << -2.5 << true << false << 0.05
                                               << "dissociazione forte: deficit a X e Y, X peggiore";
    QTest::newRow("strong, both errors, Y worse") << 0.01 << 0.0001 << 0.001 << 2.5 << 4.0 << true << true << 0.05
                                                  << "dissociazione forte: deficit a X e Y, Y peggiore";
    // X is lower-is-worse at -2.5 (severity 2.5) and Y is higher-is-worse at 4.0 (severity 4.0),
    // so Y is worse although its z is the higher.
    QTest::newRow("strong, lower z not worse when higher is") << 0.01 << 0.0001 << 0.001 << -2.5 << 4.0 << false
                                                              << true << 0.05
                                                              << "dissociazione forte: deficit a X e Y, Y peggiore";
    // A NaN p gives no verdict at all, which decides() turns into an empty string.
    QTest::newRow("a p not a number") << std::numeric_limits<double>::quiet_NaN() << 0.5 << 0.01 << 0.0 << 0.0
                                      << false << false << 0.05 << "";
}

void TestVerdict::decides()
{
    QFETCH(double, pX);
    QFETCH(double, pY);
    QFETCH(double, pDifference);
    QFETCH(double, zX);
    QFETCH(double, zY);
    QFETCH(bool, xHigherIsWorse);
    QFETCH(bool, yHigherIsWorse);
    QFETCH(double, alpha);
    QFETCH(QString, verdict);

    // DeficitDirections takes the X flag first, then the Y flag.
    const auto v = rules::DecideVerdict(pX, pY, pDifference, zX, zY, DeficitDirections{xHigherIsWorse, yHigherIsWorse},
                                        alpha);
    // VerdictText gives UTF-8 bytes with a length, converted explicitly. A missing verdict becomes
    // a null QString, which QCOMPARE treats as equal to the "" rows.
    const QString text = v ? QString::fromUtf8(rules::VerdictText(*v).data(), int(rules::VerdictText(*v).size()))
                           : QString();
    QCOMPARE(text, verdict);
}

// The estimates' one-tailed p is taken the way the case deviates; the
// deficit p is that p on the deficit's side and its complement on the other.
void TestVerdict::deficitP_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("pOneTailed");
    QTest::addColumn<bool>("higherIsWorse");
    QTest::addColumn<double>("expected");

    QTest::newRow("low score, lower worse") << -2.5 << 0.01 << false << 0.01;
    // A positive t on a lower-is-worse task lies on the non-deficit side, so the expected value is
    // 1 - 0.01 = 0.99.
    QTest::newRow("high score, lower worse") << 2.5 << 0.01 << false << 0.99;
    QTest::newRow("high score, higher worse") << 2.5 << 0.01 << true << 0.01;
    QTest::newRow("low score, higher worse") << -2.5 << 0.01 << true << 0.99;
    // At t = 0 the one-tailed p is 0.5, and either side gives 0.5.
    QTest::newRow("on the mean") << 0.0 << 0.5 << false << 0.5;
}

void TestVerdict::deficitP()
{
    QFETCH(double, t);
    QFETCH(double, pOneTailed);
    QFETCH(bool, higherIsWorse);
    QFETCH(double, expected);
    // Only t and pOneTailed are set, and DeficitP is expected to read just these.
    stats::TaskEstimates task;
    task.t = t;
    task.pOneTailed = pOneTailed;
    // QCOMPARE on doubles is fuzzy, so a computed 1 - 0.01 matches the literal 0.99.
    QCOMPARE(rules::DeficitP(task, higherIsWorse), expected);
}

QTEST_APPLESS_MAIN(TestVerdict)
#include "tst_verdict.moc"
