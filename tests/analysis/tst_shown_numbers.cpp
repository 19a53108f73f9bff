// How the window shows numbers: each row's text under the point and under
// the comma (the separator is the row's, not the user's, so both runs check
// both).

#include <QTest>

#include <cmath>
#include <limits>

#include "analysis/shown_numbers.h"

// Each row of shown_data is checked twice, once with '.' and once with ',' as the separator,
// whatever the system's own setting.
class TestShownNumbers : public QObject {
    Q_OBJECT

private slots:
    void shown_data();
    void shown();
    void notation_data();
    void notation();
};

void TestShownNumbers::shown_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("comma");
    // NaN stands for a figure that could not be computed; the p row using it expects the "non
    // calcolabile" text.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A p value has four decimals: 0.01449 becomes 0.0145.
    QTest::newRow("p") << "p" << 0.01449 << "0.0145" << "0,0145";
    // The half at the fifth decimal rounds up: 0.00125 is shown as 0.0013, not 0.0012.
    QTest::newRow("p half up") << "p" << 0.00125 << "0.0013" << "0,0013";
    // A p that would round below the smallest shown value is written as "< 0.0001"; exactly 0.0001
    // is shown plainly.
    QTest::newRow("p below the shown digits") << "p" << 0.0000999 << "< 0.0001" << "< 0,0001";
    QTest::newRow("p at the shown digits") << "p" << 0.0001 << "0.0001" << "0,0001";
    // Even p = 1 keeps all four decimals.
    QTest::newRow("p one") << "p" << 1.0 << "1.0000" << "1,0000";
    QTest::newRow("p not computed") << "p" << nan << "non calcolabile" << "non calcolabile";
    QTest::newRow("percent") << "percent" << 1.23456 << "1.23" << "1,23";
    // A percentage has two decimals; a nonzero 0.004 would show as 0.00, so it becomes "< 0.01",
    // while an exact zero stays "0.00".
    QTest::newRow("percent tiny") << "percent" << 0.004 << "< 0.01" << "< 0,01";
    QTest::newRow("percent zero") << "percent" << 0.0 << "0.00" << "0,00";
    // 99.996 would round to 100.00 and read as all, so it is shown as "> 99.99"; only an exact 100
    // prints as 100.00.
    QTest::newRow("percent nearly all") << "percent" << 99.996 << "> 99.99" << "> 99,99";
    QTest::newRow("percent all") << "percent" << 100.0 << "100.00" << "100,00";
    QTest::newRow("statistic negative") << "statistic" << -2.314 << "\u22122.31" << "\u22122,31";
    QTest::newRow("statistic rounds to zero") << "statistic" << -0.001 << "0.00" << "0,00";
    // An infinite statistic gets the same "non calcolabile" text as NaN.
    QTest::newRow("statistic infinite") << "statistic" << HUGE_VAL << "non calcolabile" << "non calcolabile";
    QTest::newRow("figure") << "figure" << -12.5 << "\u221212.5" << "\u221212,5";
    // A whole figure drops its decimals entirely, while -12.5 keeps its one decimal.
    QTest::newRow("figure whole") << "figure" << 100.0 << "100" << "100";
    QTest::newRow("trimmed level") << "trimmed" << 97.5 << "97.5" << "97,5";
    QTest::newRow("trimmed whole") << "trimmed" << 95.0 << "95" << "95";
    // The trimmed rows drop trailing zeros; shown() gives values below 1 six digits and others
    // two, so 0.05 reads as "0.05" and 95.0 as "95".
    QTest::newRow("trimmed alpha") << "trimmed" << 0.05 << "0.05" << "0,05";
}

void TestShownNumbers::shown()
{
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(QString, point);
    QFETCH(QString, comma);
    // The same row's expected text is paired with its separator, so a single data row checks both
    // conventions.
    for (const auto& [separator, expected] : {std::pair{'.', point}, std::pair{',', comma}}) {
        std::string text;
        if (kind == "p")
            text = analysis::ShowP(value, separator);
        else if (kind == "percent")
            text = analysis::ShowPercent(value, separator);
        else if (kind == "statistic")
            text = analysis::ShowStatistic(value, separator);
        else if (kind == "figure")
            text = analysis::ShowFigure(value, separator);
        else
            text = analysis::ShowTrimmed(value, kind == "trimmed" && value < 1 ? 6 : 2, separator);
        QCOMPARE(QString::fromStdString(text), expected);
    }
}

void TestShownNumbers::notation_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("df");
    QTest::addColumn<double>("p");
    QTest::addColumn<QString>("tails");
    QTest::addColumn<QString>("comma");
    // In the notation the t has two decimals and p three: 0.01411 becomes "= 0,014".
    QTest::newRow("usual") << -2.314 << 27 << 0.01411 << "unilaterale" << "t(27) = \u22122,31; p unilaterale = 0,014";
    // A p below 0.001 is written as "< 0,001"; p = 0.001 itself keeps the "=".
    QTest::newRow("small p") << 5.2 << 9 << 0.00049 << "bilaterale" << "t(9) = 5,20; p bilaterale < 0,001";
    QTest::newRow("p at 0.001") << 1.0 << 9 << 0.001 << "bilaterale" << "t(9) = 1,00; p bilaterale = 0,001";
    QTest::newRow("p not computed") << 1.0 << 9 << std::nan("") << "bilaterale"
                                    << "t(9) = 1,00; p bilaterale non calcolabile";
}

void TestShownNumbers::notation()
{
    QFETCH(double, t);
    QFETCH(int, df);
    QFETCH(double, p);
    QFETCH(QString, tails);
    QFETCH(QString, comma);
    QCOMPARE(QString::fromStdString(analysis::TTestNotation(t, df, p, tails.toStdString(), ',')), comma);
    QString point = comma;
    // The point form is derived by replacing every comma; this works because in these strings a
    // comma only ever appears as a decimal separator, the notation using ';' between its parts.
    point.replace(QLatin1Char(','), QLatin1Char('.'));
    QCOMPARE(QString::fromStdString(analysis::TTestNotation(t, df, p, tails.toStdString(), '.')), point);
}

QTEST_GUILESS_MAIN(TestShownNumbers)
#include "tst_shown_numbers.moc"
