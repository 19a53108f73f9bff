// The entry parser and the range checks as plain functions: what they read
// and what they refuse, with nothing shown (the warnings are tested with the
// program's rules).

#include <QTest>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "stats/entry_parser.h"

// Registers the enum so that it can be a QtTest data column.
Q_DECLARE_METATYPE(stats::EntryProblem)

class TestEntryParser : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void checks_data();
    void checks();
};

void TestEntryParser::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<stats::EntryProblem>("problem");
    QTest::newRow("whole") << "100" << 100.0 << stats::EntryProblem::None;
    QTest::newRow("negative decimal") << "-7.25" << -7.25 << stats::EntryProblem::None;
    // Spaces anywhere are skipped, not only at the ends: " 1 2 " reads as 12.
    QTest::newRow("spaces skipped") << " 1 2 " << 12.0 << stats::EntryProblem::None;
    // A lone minus is not refused; it reads as -0.0, which the bitwise comparison tells apart from
    // 0.0.
    QTest::newRow("lone minus reads negative zero") << "-" << -0.0 << stats::EntryProblem::None;
    // Digit by digit in extended precision: not the correctly rounded 0.12.
    QTest::newRow("0.12 one bit off") << "0.12" << 0.12000000000000001 << stats::EntryProblem::None;
    // Empty text has its own problem kind, apart from NotNumeric; refused entries read as 0.
    QTest::newRow("empty") << "" << 0.0 << stats::EntryProblem::Empty;
    QTest::newRow("letter") << "1O" << 0.0 << stats::EntryProblem::NotNumeric;
    // Only the point is a decimal separator; a comma makes the entry not numeric.
    QTest::newRow("comma") << "0,6" << 0.0 << stats::EntryProblem::NotNumeric;
    QTest::newRow("inner minus") << "5-5" << 0.0 << stats::EntryProblem::NotNumeric;
    QTest::newRow("two points") << "1.2.3" << 0.0 << stats::EntryProblem::NotNumeric;
    // A value beyond the double range is refused as not numeric rather than read as infinity.
    QTest::newRow("overflows the double") << QString(400, QLatin1Char('9')) << 0.0 << stats::EntryProblem::NotNumeric;
}

void TestEntryParser::parse()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(stats::EntryProblem, problem);
    const stats::ParsedEntry parsed = stats::ParseEntryText(text.toStdString());
    QCOMPARE(parsed.problem, problem);
    // The values are compared as bits, so a sign of zero or a one-bit difference fails the test.
    QCOMPARE(std::bit_cast<std::uint64_t>(parsed.value), std::bit_cast<std::uint64_t>(value));
}

void TestEntryParser::checks_data()
{
    // Each bool tells whether the value passes that check.
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("correlation");
    QTest::addColumn<bool>("stdDev");
    QTest::addColumn<bool>("sampleSize");
    QTest::newRow("0.6") << 0.6 << true << true << false;
    // Both -1 and 1 fail the correlation check, while 0 and 0.6 pass.
    QTest::newRow("-1") << -1.0 << false << false << false;
    QTest::newRow("1") << 1.0 << false << true << false;
    // A standard deviation of 0 fails, but the smallest subnormal passes.
    QTest::newRow("0") << 0.0 << true << false << false;
    QTest::newRow("3") << 3.0 << false << true << true;
    // Sample sizes must be whole: 20.5 fails, 3 and 2147483647 pass, while 2147483648 and 1 fail.
    QTest::newRow("20.5") << 20.5 << false << true << false;
    QTest::newRow("2^31") << 2147483648.0 << false << true << false;
    QTest::newRow("2^31 - 1") << 2147483647.0 << false << true << true;
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << true << true << false;
}

void TestEntryParser::checks()
{
    QFETCH(double, value);
    QFETCH(bool, correlation);
    QFETCH(bool, stdDev);
    QFETCH(bool, sampleSize);
    QCOMPARE(stats::CorrelationProblem(value) == stats::EntryProblem::None, correlation);
    QCOMPARE(stats::StdDevProblem(value) == stats::EntryProblem::None, stdDev);
    QCOMPARE(stats::SampleSizeProblem(value) == stats::EntryProblem::None, sampleSize);
    // A failing value must give its own check's problem kind and no other.
    QCOMPARE(stats::CorrelationProblem(value) == stats::EntryProblem::Correlation, !correlation);
    QCOMPARE(stats::StdDevProblem(value) == stats::EntryProblem::StdDev, !stdDev);
    QCOMPARE(stats::SampleSizeProblem(value) == stats::EntryProblem::SampleSize, !sampleSize);
}

QTEST_GUILESS_MAIN(TestEntryParser)
#include "tst_entry_parser.moc"
