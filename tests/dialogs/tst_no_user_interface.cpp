// A dialog raised with no user interface installed fails loudly: it is never
// answered OK or Yes for a user who saw nothing. (Release-type builds throw;
// debug builds stop at an assertion first, so there the rows are skipped.)

#include <QTest>

#include <functional>
#include <string>

#include "dialogs/entry_dialogs.h"
#include "dialogs/entry_key_dialogs.h"
#include "dialogs/exit_confirmation.h"
#include "ui/user_interface.h"

using namespace dialogs;

using Request = std::function<void()>;
Q_DECLARE_METATYPE(Request)

class TestNoUserInterface : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogFails_data();
    void dialogFails();
    void quietPathsNeedNoInterface();
};

void TestNoUserInterface::initTestCase()
{
    QVERIFY(!ui::IsInstalled());
}

void TestNoUserInterface::dialogFails_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("named");  // what the error's text names

    const std::string caption = "Numerosità del campione di controllo:";
    QTest::newRow("empty entry") << Request([caption] { ParseEntry("", caption); })
                                 << "I dati non sono stati inseriti";
    // A range check's warning first asks for the separator of its number.
    QTest::newRow("range check") << Request([caption] { CheckSampleSize(caption, 2.0); })
                                 << "the decimal separator";
    QTest::newRow("entry read") << Request([caption] {
        stats::DiscrepancyInputs inputs;
        ReadEntryWithDialog(6, "2", caption, inputs);
    }) << "the decimal separator";
    QTest::newRow("refused key") << Request([] { FilterNumericKey('a'); }) << "a beep";
    QTest::newRow("long entry") << Request([] { TruncateEntry("1234567"); }) << "a beep";
    QTest::newRow("exit") << Request([] { ConfirmExit(); }) << "Uscita dal programma?";
}

void TestNoUserInterface::dialogFails()
{
#ifndef NDEBUG
    QSKIP("debug build: the assertion ends the process before the error is thrown");
#endif
    QFETCH(Request, request);
    QFETCH(QString, named);
    try {
        request();
        QFAIL("the request was answered without a user interface");
    } catch (const ui::NoUserInterface& e) {
        const QString text = QString::fromUtf8(e.what());
        QVERIFY2(text.startsWith("No user interface is installed for: "), e.what());
        QVERIFY2(text.contains(named), e.what());
    }
}

// Accepted entries and keys raise nothing, so they run without one.
void TestNoUserInterface::quietPathsNeedNoInterface()
{
    QCOMPARE(ParseEntry("12.5", "caption"), 12.5);
    QVERIFY(!EntryErrorFlag);
    QVERIFY(CheckSampleSize("caption", 3.0));
    QCOMPARE(FilterNumericKey('7'), static_cast<unsigned char>('7'));
    stats::DiscrepancyInputs inputs;
    QVERIFY(ReadEntryWithDialog(5, "0.5", "caption", inputs));
    QCOMPARE(inputs.correlation, 0.5);
}

QTEST_APPLESS_MAIN(TestNoUserInterface)
#include "tst_no_user_interface.moc"
