// The commands' progress line on its own: its text, and how it is
// drawn, kept clear of messages and wiped at the end.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <thread>

#include "command/progress_line.h"

using namespace std::chrono_literals;

namespace {

const command::Program Batch = {"nalf_it-batch", "casi elaborati"};
const command::Program Power = {"nalf_it-power", "scenari elaborati"};

// The progress line's terminal: a file the line writes through a handle of
// its own; the test reads it through another, never through the drawing
// thread's FILE (every write of the line is flushed at once).
class Terminal {
public:
    Terminal() : file_(std::fopen(dir_.filePath(QStringLiteral("terminal")).toLocal8Bit().constData(), "wb")) {}
    ~Terminal() { Close(); }
    std::FILE* File() const { return file_; }
    void Close()
    {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
    }
    // What has reached the file so far.
    QByteArray Contents() const
    {
        QFile file(dir_.filePath(QStringLiteral("terminal")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Waits, however long it takes, until the file holds more than size
    // bytes: the test's time-out, not a clock here, bounds a line that
    // never draws.
    void WaitPast(qsizetype size) const
    {
        while (Contents().size() <= size)
            std::this_thread::sleep_for(10ms);
    }

private:
    QTemporaryDir dir_;
    std::FILE* file_;
};

} // namespace

class TestProgressLine : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void drawnClearedAndKeptClearOfMessages();
    void shortRunShowsNothing();
};

void TestProgressLine::text_data()
{
    QTest::addColumn<long long>("cases");
    QTest::addColumn<qulonglong>("bytesDone");
    QTest::addColumn<qulonglong>("inputBytes");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("size unknown") << 1234LL << 5000ULL << 0ULL << 2.0
                                  << QByteArray("nalf_it-batch: casi elaborati 1234, 617 al secondo");
    QTest::newRow("nothing done yet") << 0LL << 0ULL << 1000ULL << 0.0
                                      << QByteArray("nalf_it-batch: casi elaborati 0");
    QTest::newRow("one case") << 1LL << 10ULL << 0ULL << 4.0
                              << QByteArray("nalf_it-batch: casi elaborati 1, 0 al secondo");
    QTest::newRow("a quarter of the file")
        << 2500LL << 25000ULL << 100000ULL << 5.0
        << QByteArray("nalf_it-batch: casi elaborati 2500 di circa 10000, 500 al secondo, tempo residuo 0:15");
    QTest::newRow("hours left")
        << 1000LL << 1000ULL << 3600000ULL << 2.0
        << QByteArray("nalf_it-batch: casi elaborati 1000 di circa 3600000, 500 al secondo, tempo residuo 1:59:58");
    QTest::newRow("all read") << 500LL << 8000ULL << 8000ULL << 10.0
                              << QByteArray("nalf_it-batch: casi elaborati 500 di circa 500, 50 al secondo");
}

void TestProgressLine::text()
{
    QFETCH(long long, cases);
    QFETCH(qulonglong, bytesDone);
    QFETCH(qulonglong, inputBytes);
    QFETCH(double, seconds);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(command::ProgressText(cases, bytesDone, inputBytes, seconds, Batch)), text);
    // Another command's line starts with its own name and names what it counts.
    QCOMPARE(QByteArray::fromStdString(command::ProgressText(cases, bytesDone, inputBytes, seconds, Power)),
             QByteArray(text).replace("nalf_it-batch: casi", "nalf_it-power: scenari"));
}

// Each redraw starts with a carriage return and fits the terminal's width; a
// message first wipes the line; Stop leaves the line blank.
void TestProgressLine::drawnClearedAndKeptClearOfMessages()
{
    Terminal terminal;
    QVERIFY(terminal.File());
    const QByteArray message = "nalf_it-batch: riga 2: caso rifiutato\n";
    {
        command::ProgressLine line(terminal.File(), 60, 100000, Batch, 0ms, 20ms);
        line.Advance(2500, 25000);
        terminal.WaitPast(0);
        line.Message(message.toStdString());
        terminal.WaitPast(terminal.Contents().indexOf(message) + message.size());
        line.Stop();
    }
    terminal.Close();
    const QByteArray bytes = terminal.Contents();

    // The first redraw may come before Advance: a later one shows the count.
    QVERIFY2(bytes.startsWith("\rnalf_it-batch: "), bytes.constData());
    QVERIFY2(bytes.contains("\rnalf_it-batch: casi elaborati 2500 di"), bytes.constData());
    const qsizetype at = bytes.indexOf(message);
    QVERIFY(at > 0);
    // Wiped as wide as whatever was drawn last before it.
    QVERIFY(QRegularExpression(QStringLiteral("\r +\r$")).match(QString::fromLatin1(bytes.left(at))).hasMatch());
    QVERIFY(bytes.endsWith("\r" + QByteArray(59, ' ') + "\r"));
    QVERIFY(!bytes.mid(at + message.size()).contains('\n'));
    for (const QByteArray& drawn : bytes.mid(at + message.size()).split('\r'))
        QVERIFY(drawn.size() <= 59);
}

// A run that ends before the line is due writes nothing at all.
void TestProgressLine::shortRunShowsNothing()
{
    Terminal terminal;
    QVERIFY(terminal.File());
    {
        command::ProgressLine line(terminal.File(), 80, 0, Batch, 10s);
        line.Advance(10, 100);
    }
    terminal.Close();
    QCOMPARE(terminal.Contents(), QByteArray());
}

QTEST_APPLESS_MAIN(TestProgressLine)
#include "tst_progress_line.moc"
