// The discrepancy test on worked examples: odd and even df, equal and swapped
// scores, the smallest and large samples, correlations near -1 and 1.

#include <QTest>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "stats/discrepancy.h"

Q_DECLARE_METATYPE(stats::DiscrepancyInputs)

namespace {

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// True when value rounds to the decimal text given: within half a unit of its
// last digit ("5.774e-10" allows 0.0005e-10). An empty text is not checked.
bool MatchesDecimal(double value, const QByteArray& text)
{
    if (text.isEmpty())
        return true;
    double expected = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), expected);
    const qsizetype point = text.indexOf('.');
    const qsizetype exponentAt = text.indexOf('e');
    const qsizetype mantissaEnd = exponentAt < 0 ? text.size() : exponentAt;
    const int exponent = exponentAt < 0 ? 0 : text.mid(exponentAt + 1).toInt();
    const int decimals = point < 0 ? 0 : int(mantissaEnd - point - 1);
    return std::fabs(value - expected) <= 0.5 * std::pow(10.0, exponent - decimals);
}

const stats::DiscrepancyInputs oddExample{100, 15, 50, 10, 0.6, 20, 70, 55};

stats::DiscrepancyInputs OddExampleWith(double correlation, double sampleSize)
{
    stats::DiscrepancyInputs inputs = oddExample;
    inputs.correlation = correlation;
    inputs.sampleSize = sampleSize;
    return inputs;
}

} // namespace

class TestDiscrepancy : public QObject {
    Q_OBJECT

private slots:
    void examples_data();
    void examples();
    void equalScoresGiveExactValues();
    void swappedTasksGiveSameTest();
};

void TestDiscrepancy::examples_data()
{
    QTest::addColumn<stats::DiscrepancyInputs>("inputs");
    QTest::addColumn<QByteArray>("zX");
    QTest::addColumn<QByteArray>("zY");
    QTest::addColumn<QByteArray>("t");
    QTest::addColumn<int>("df");
    QTest::addColumn<QByteArray>("pTwoTailed");
    QTest::addColumn<QByteArray>("pOneTailed");
    QTest::addColumn<QByteArray>("percentLarger");

    // Expected values as decimal texts; "" leaves a field unchecked.
    struct Row {
        const char* name;
        stats::DiscrepancyInputs inputs;
        const char* zX;
        const char* zY;
        const char* t;
        int df;
        const char* pTwo;
        const char* pOne;
        const char* percent;
    };
    const Row rows[] = {
        {"odd df", oddExample, "-2.000000000", "0.5000000000", "2.597971873", 19, "0.01766148438",
         "0.008830742192", "0.8830742192"},
        {"even df", {20, 4, 35, 6, -0.2, 11, 26, 29}, "1.500000000", "-1.000000000", "1.477785227", 10,
         "0.1702549340", "0.08512746700", "8.512746700"},
        {"swapped tasks", {50, 10, 100, 15, 0.6, 20, 55, 70}, "0.5000000000", "-2.000000000", "2.597971873", 19,
         "0.01766148438", "0.008830742192", "0.8830742192"},
        {"n 3", OddExampleWith(0.6, 3), "-2.000000000", "0.5000000000", "1.471396012", 2, "0.2790224409", "",
         ""},
        {"n 5000", OddExampleWith(0.6, 5000), "", "", "2.794357950", 4999, "0.005220103631", "", ""},
        // The products of n stay finite; t approaches 2.5 / sqrt(0.8).
        {"n 999999", OddExampleWith(0.6, 999999), "", "", "2.795081", 999998, "", "", ""},
        // sqrt(B² - 4AC) - B cancels: only the long double root formula from
        // the stored A, B, C gives this t (double precision: 1.246684506).
        {"r -0.9999 n 200", OddExampleWith(-0.9999, 200), "", "", "1.246917319", 199, "0.2138934171", "", ""},
        // Odd df never reach probability 0 (nine-decimal 2/pi).
        {"r 0.9999", OddExampleWith(0.9999, 20), "", "", "55.52579699", 19, "5.774e-10", "", "2.887e-8"},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.inputs << QByteArray(row.zX) << QByteArray(row.zY) << QByteArray(row.t)
                                << row.df << QByteArray(row.pTwo) << QByteArray(row.pOne)
                                << QByteArray(row.percent);
}

void TestDiscrepancy::examples()
{
    QFETCH(stats::DiscrepancyInputs, inputs);
    QFETCH(QByteArray, zX);
    QFETCH(QByteArray, zY);
    QFETCH(QByteArray, t);
    QFETCH(int, df);
    QFETCH(QByteArray, pTwoTailed);
    QFETCH(QByteArray, pOneTailed);
    QFETCH(QByteArray, percentLarger);

    const stats::DiscrepancyResult r = stats::ComputeDiscrepancy(inputs);
    const auto shown = [](double v) { return qPrintable(QString::number(v, 'g', 17)); };
    QVERIFY2(MatchesDecimal(r.zX, zX), shown(r.zX));
    QVERIFY2(MatchesDecimal(r.zY, zY), shown(r.zY));
    QVERIFY2(MatchesDecimal(r.t, t), shown(r.t));
    QCOMPARE(r.df, df);
    QVERIFY2(MatchesDecimal(r.pTwoTailed, pTwoTailed), shown(r.pTwoTailed));
    QVERIFY2(MatchesDecimal(r.pOneTailed, pOneTailed), shown(r.pOneTailed));
    QVERIFY2(MatchesDecimal(r.percentLarger, percentLarger), shown(r.percentLarger));

    // One tail is half of two, and the percentage 100 times one tail, bit for bit.
    QCOMPARE(Bits(r.pOneTailed), Bits(r.pTwoTailed / 2));
    QCOMPARE(Bits(r.percentLarger), Bits(r.pOneTailed * 100));
}

void TestDiscrepancy::equalScoresGiveExactValues()
{
    const stats::DiscrepancyResult r = stats::ComputeDiscrepancy({100, 15, 50, 10, 0.6, 20, 115, 60});
    QCOMPARE(r.zX, 1.0);
    QCOMPARE(r.zY, 1.0);
    QCOMPARE(Bits(r.t), Bits(0.0));
    QCOMPARE(r.df, 19);
    QCOMPARE(r.pTwoTailed, 1.0);
    QCOMPARE(r.pOneTailed, 0.5);
    QCOMPARE(r.percentLarger, 50.0);
}

// t carries no sign: swapping the tasks changes only the z-scores.
void TestDiscrepancy::swappedTasksGiveSameTest()
{
    const stats::DiscrepancyResult a = stats::ComputeDiscrepancy(oddExample);
    const stats::DiscrepancyResult b = stats::ComputeDiscrepancy({50, 10, 100, 15, 0.6, 20, 55, 70});
    QCOMPARE(Bits(b.t), Bits(a.t));
    QCOMPARE(b.df, a.df);
    QCOMPARE(Bits(b.pTwoTailed), Bits(a.pTwoTailed));
    QCOMPARE(Bits(b.pOneTailed), Bits(a.pOneTailed));
    QCOMPARE(Bits(b.percentLarger), Bits(a.percentLarger));
}

QTEST_APPLESS_MAIN(TestDiscrepancy)
#include "tst_discrepancy.moc"
