// Every committed fuzz input, run through its target's property checks in
// this build (GCC, and under the sanitizers in the sanitizer build), so that
// what the fuzzers once found stays fixed without clang or libFuzzer.

#include <QDir>
#include <QFile>
#include <QTest>

#include <stdexcept>

#include "fuzz_targets.h"

namespace {

using Target = void (*)(const std::uint8_t*, std::size_t);

struct NamedTarget {
    const char* name;
    Target run;
};

const NamedTarget Targets[] = {
    {"fuzz_parse_entry", FuzzParseEntry},
    {"fuzz_data_file", FuzzDataFile},
    {"fuzz_batch_input", FuzzBatchInput},
    {"fuzz_power_rows", FuzzPowerRows},
    {"fuzz_controls", FuzzControls},
};

} // namespace

class TestFuzzCorpus : public QObject {
    Q_OBJECT

private slots:
    void corpus_data();
    void corpus();
};

void TestFuzzCorpus::corpus_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");

    for (int t = 0; t < int(std::size(Targets)); ++t) {
        const QDir dir(QStringLiteral(NALF_FUZZ_CORPUS "/") + Targets[t].name);
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(), qPrintable("no seeds in " + dir.path()));
        for (const QString& file : files)
            QTest::addRow("%s/%s", Targets[t].name, qPrintable(file)) << t << dir.filePath(file);
    }
}

void TestFuzzCorpus::corpus()
{
    QFETCH(int, target);
    QFETCH(QString, path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    try {
        Targets[target].run(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            static_cast<std::size_t>(bytes.size()));
    } catch (const std::runtime_error& broken) {
        QFAIL(broken.what());
    }
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzz_corpus.moc"
