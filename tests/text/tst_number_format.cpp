// The report and restored-entry number formats: rounding, signs, notation
// switch points and the decimal separator.

#include <QTest>

#include <climits>
#include <cmath>

#include "text/number_format.h"

namespace {

// Adds one row per decimal separator; `expected` is written with a point.
void AddFixedRow(const char* name, double value, int decimals, int width, const QString& expected)
{
    for (const char sep : {'.', ','}) {
        QString shown = expected;
        shown.replace(QLatin1Char('.'), QLatin1Char(sep));
        QTest::addRow("%s %c", name, sep) << value << decimals << width << sep << shown;
    }
}

void AddGeneralRow(const char* name, double value, const QString& expected)
{
    for (const char sep : {'.', ','}) {
        QString shown = expected;
        shown.replace(QLatin1Char('.'), QLatin1Char(sep));
        QTest::addRow("%s %c", name, sep) << value << sep << shown;
    }
}

} // namespace

class TestNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void fixed_data();
    void fixed();
    void integer_data();
    void integer();
    void general_data();
    void general();
};

void TestNumberFormat::fixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("width");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("expected");

    // Plain values: padding zeros, a leading 0, no grouping.
    AddFixedRow("zero", 0.0, 3, 1, "0.000");
    AddFixedRow("integer", 100.0, 3, 1, "100.000");
    AddFixedRow("below one", 0.5, 3, 1, "0.500");
    AddFixedRow("negative", -2.0, 3, 1, "-2.000");
    AddFixedRow("no grouping", 123456789.125, 3, 1, "123456789.125");
    AddFixedRow("beyond 18 digits", 1e20, 3, 1, "100000000000000000000.000");
    AddFixedRow("t of the example", 2.597971873, 3, 1, "2.598");
    AddFixedRow("p two tailed", 0.01766148438, 5, 1, "0.01766");
    AddFixedRow("p one tailed", 0.008830742192, 5, 1, "0.00883");
    AddFixedRow("percent", 0.8830742192, 6, 1, "0.883074");
    AddFixedRow("percent fifty", 50.0, 6, 1, "50.000000");
    AddFixedRow("tiny percent", 2.887e-8, 6, 1, "0.000000");
    AddFixedRow("probability one", 1.0, 5, 1, "1.00000");

    // Ties go away from zero, carries ripple through the integer part.
    AddFixedRow("tie up", 0.0625, 3, 1, "0.063");
    AddFixedRow("tie negative", -0.0625, 3, 1, "-0.063");
    AddFixedRow("tie five decimals", 0.015625, 5, 1, "0.01563");
    AddFixedRow("tie six decimals", 0.0078125, 6, 1, "0.007813");
    AddFixedRow("tie at first digit", 0.0005, 3, 1, "0.001");
    AddFixedRow("below tie", 0.00049, 3, 1, "0.000");
    AddFixedRow("carry", 9.9996, 3, 1, "10.000");
    AddFixedRow("carry to new digit", 999.9996, 3, 1, "1000.000");
    AddFixedRow("tie four decimals", 0.03125, 4, 1, "0.0313");

    // No sign when every shown digit is zero.
    AddFixedRow("negative zero", -0.0, 3, 1, "0.000");
    AddFixedRow("negative rounds to zero", -0.0004, 3, 1, "0.000");
    AddFixedRow("negative rounds away", -0.0005, 3, 1, "-0.001");
    AddFixedRow("negative tiny", -1e-300, 6, 1, "0.000000");
    AddFixedRow("negative below tie 6", -0.000000499, 6, 1, "0.000000");
    // 5e-7 is 4.99999999999999977e-7 after reduction: below the tie.
    AddFixedRow("negative 5e-7", -0.0000005, 6, 1, "0.000000");
    AddFixedRow("negative 5.1e-7", -0.00000051, 6, 1, "-0.000001");

    // The 18-digit reduction comes first. Each value's double lies just below
    // the tie, but its 18-digit form is the tie itself, so it rounds up
    // (printf would round down).
    AddFixedRow("reduced tie 0.1245", 0.1245, 3, 1, "0.125");
    AddFixedRow("reduced tie -0.1245", -0.1245, 3, 1, "-0.125");
    AddFixedRow("reduced tie 0.0195", 0.0195, 3, 1, "0.020");
    AddFixedRow("reduced tie 0.001405", 0.001405, 5, 1, "0.00141");
    AddFixedRow("reduced tie 0.0000775", 0.0000775, 6, 1, "0.000078");
    // Here the 18-digit form stays below the tie: 1.00049999999999994 and
    // 0.0114999999999999998 (fewer digits, 16 or 17, would reach the tie).
    AddFixedRow("unreduced 1.0005", 1.0005, 3, 1, "1.000");
    AddFixedRow("unreduced 0.0115", 0.0115, 3, 1, "0.011");

    // The minimum width pads on the left, in front of the sign.
    AddFixedRow("width met", 1.0, 3, 3, "1.000");
    AddFixedRow("width padded", 1.0, 3, 8, "   1.000");
    AddFixedRow("width negative", -1.0, 3, 8, "  -1.000");
}

void TestNumberFormat::fixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(int, width);
    QFETCH(char, separator);
    QFETCH(QString, expected);

    QCOMPARE(QString::fromStdString(text::FormatFixed(value, decimals, separator, width)), expected);
}

void TestNumberFormat::integer_data()
{
    QTest::addColumn<long long>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0LL << "0";
    QTest::newRow("df") << 19LL << "19";
    QTest::newRow("negative") << -5LL << "-5";
    QTest::newRow("no grouping") << 2147483646LL << "2147483646";
    QTest::newRow("minimum") << LLONG_MIN << "-9223372036854775808";
}

void TestNumberFormat::integer()
{
    QFETCH(long long, value);
    QFETCH(QString, expected);

    QCOMPARE(QString::fromStdString(text::FormatInteger(value)), expected);
}

void TestNumberFormat::general_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("expected");

    // Restored entry texts.
    AddGeneralRow("100", 100.0, "100");
    AddGeneralRow("0.60", 0.60, "0.6");
    AddGeneralRow("12.5", 12.5, "12.5");
    AddGeneralRow("0.05", 0.05, "0.05");
    AddGeneralRow("-7.25", -7.25, "-7.25");
    AddGeneralRow("2.5E6", 2.5e6, "2.5E6");
    AddGeneralRow("5E-5", 5e-5, "5E-5");
    AddGeneralRow("-5E-4", -5e-4, "-0.0005");
    AddGeneralRow("zero", 0.0, "0");
    AddGeneralRow("negative zero", -0.0, "0");
    AddGeneralRow("trailing integer zeros", 20.0, "20");
    AddGeneralRow("six digits", 123.456789, "123.457");
    AddGeneralRow("small fixed", 0.000123456789, "0.000123457");

    // Switch points between fixed and scientific notation, decided after
    // rounding.
    AddGeneralRow("1e-4", 1e-4, "0.0001");
    AddGeneralRow("9.99999e-5", 9.99999e-5, "9.99999E-5");
    AddGeneralRow("rounds up to 1e-4", 0.000099999995, "0.0001");
    AddGeneralRow("999999", 999999.0, "999999");
    AddGeneralRow("999999.4", 999999.4, "999999");
    AddGeneralRow("999999.5", 999999.5, "1E6");
    AddGeneralRow("1e6", 1e6, "1E6");
    AddGeneralRow("100000", 1e5, "100000");

    // Scientific notation: no plus sign, no leading exponent zeros.
    AddGeneralRow("1234567", 1234567.0, "1.23457E6");
    AddGeneralRow("-1234567", -1234567.0, "-1.23457E6");
    AddGeneralRow("1e7", 1e7, "1E7");
    AddGeneralRow("9999995", 9999995.0, "1E7");
    AddGeneralRow("1e-300", 1e-300, "1E-300");
    AddGeneralRow("1.5e300", 1.5e300, "1.5E300");
    AddGeneralRow("-2.5e-7", -2.5e-7, "-2.5E-7");

    // Half up on the sixth digit, after the 18-digit reduction.
    AddGeneralRow("tie", 123456.5, "123457");
    AddGeneralRow("negative tie", -1.015625, "-1.01563");
    AddGeneralRow("reduced tie 1000.005", 1000.005, "1000.01");
    AddGeneralRow("reduced tie 1.000135", 1.000135, "1.00014");
}

void TestNumberFormat::general()
{
    QFETCH(double, value);
    QFETCH(char, separator);
    QFETCH(QString, expected);

    QCOMPARE(QString::fromStdString(text::FormatGeneral6(value, separator)), expected);
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_number_format.moc"
