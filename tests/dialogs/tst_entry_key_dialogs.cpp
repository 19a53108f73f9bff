// The entries' character filter and six-character cut, without a window.

#include <QTest>

#include "support/recording_ui.h"
#include "dialogs/entry_key_dialogs.h"
#include "rules/entry_keys.h"

using namespace dialogs;

namespace {

// The beep is recorded with empty text, so only its kind tells it apart from a message.
const RecordingUi::Event BeepEvent{RecordingUi::Kind::Beep, {}};
// The refusal's message must match this text character for character, because the test compares
// whole logs by equality.
const RecordingUi::Event InputWarning{RecordingUi::Kind::Message,
                                      "Errore di input\r\rInserire solo dati numerici."};
const RecordingUi::Event LengthWarning{RecordingUi::Kind::Message,
                                       "Maximum length of input is 6 characters."};

} // namespace

// Runs without an application object: FilterNumericKey and TruncateEntry are called directly, and
// a RecordingUi built in each case collects what they would show.
class TestEntryKeyDialogs : public QObject {
    Q_OBJECT
private slots:
    void filterAcceptsOnlyNumericKeys();
    void truncateEntry_data();
    void truncateEntry();
};

// Every 8-bit code: the accepted ones come back silently, all others are
// refused with the beep first and then the warning.
void TestEntryKeyDialogs::filterAcceptsOnlyNumericKeys()
{
    // These are the only keys the filter may pass back unchanged; every other code from 0 to 255
    // must come back as 0.
    const std::string accepted = "\b\t\r-.0123456789";
    for (int code = 0; code < 256; ++code) {
        // A fresh recorder for each code keeps one key's beep and warning out of the next key's
        // log.
        RecordingUi ui;
        const auto key = static_cast<unsigned char>(code);
        const unsigned char result = FilterNumericKey(key);
        const bool shouldAccept = code != 0 && accepted.find(static_cast<char>(code)) != std::string::npos;
        if (shouldAccept) {
            QVERIFY2(result == key, qPrintable(QStringLiteral("code %1").arg(code)));
            QVERIFY2(ui.log.empty(), qPrintable(QStringLiteral("code %1").arg(code)));
        } else {
            QVERIFY2(result == 0, qPrintable(QStringLiteral("code %1").arg(code)));
            // The events are compared as an ordered vector, so the beep must come before the
            // warning.
            QVERIFY2((ui.log == std::vector<RecordingUi::Event>{BeepEvent, InputWarning}),
                     qPrintable(QStringLiteral("code %1").arg(code)));
        }
    }
}

void TestEntryKeyDialogs::truncateEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("characters");
    QTest::newRow("seven digits") << "1234567" << "123456" << 7;
    // Seven characters keep their first six: "-0.0005" becomes "-0.000".
    QTest::newRow("restored negative") << "-0.0005" << "-0.000" << 7;
    QTest::newRow("much longer") << "123456789012" << "123456" << 12;
    // Characters, not bytes: a text restored under an exotic locale could
    // hold multi-byte characters.
    QTest::newRow("multi-byte") << QStringLiteral("àèìòùéç") << QStringLiteral("àèìòùé") << 7;
}

void TestEntryKeyDialogs::truncateEntry()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, characters);
    RecordingUi ui;
    const std::string utf8 = text.toStdString();
    // This confirms that each row really is over six characters, so every row takes the truncating
    // path.
    QCOMPARE(rules::CharacterCount(utf8), static_cast<std::size_t>(characters));
    QCOMPARE(QString::fromStdString(TruncateEntry(utf8)), expected);
    // Each row is longer than six characters, so each must give exactly one beep followed by the
    // length warning.
    QCOMPARE(ui.log, (std::vector<RecordingUi::Event>{BeepEvent, LengthWarning}));
}

QTEST_APPLESS_MAIN(TestEntryKeyDialogs)
#include "tst_entry_key_dialogs.moc"
