// The save dialog's icons and type names come from a file's kind and name,
// never from its contents.

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "platform_qt/qt_file_icons.h"

class TestQtFileIcons : public QObject {
    Q_OBJECT
private slots:
    void typeFromKindAndName_data();
    void typeFromKindAndName();
};

void TestQtFileIcons::typeFromKindAndName_data()
{
    QTest::addColumn<QString>("name");      // "" is the folder itself
    QTest::addColumn<QByteArray>("bytes");  // null: a FIFO without a writer
    QTest::addColumn<QString>("type");
    QTest::newRow("folder") << "" << QByteArray() << "Folder";
    QTest::newRow("text file") << "notes.txt" << QByteArray("abc") << "txt File";
    // A name that does not tell: the contents would say "PDF document".
    QTest::newRow("PDF contents, no suffix") << "data" << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") << "File";
    // Reading a FIFO without a writer blocks: only its status is looked at.
    QTest::newRow("FIFO") << "pipe" << QByteArray() << "File";
}

void TestQtFileIcons::typeFromKindAndName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = name.isEmpty() ? dir.path() : dir.filePath(name);
    if (!name.isEmpty()) {
        if (bytes.isNull()) {
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
    }
    const qtplatform::PlainFileIconProvider icons;
    const QFileInfo info(path);
    QCOMPARE(icons.type(info), type);
    const auto kind = name.isEmpty() ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File;
    QCOMPARE(icons.icon(info).cacheKey(), icons.icon(kind).cacheKey());
}

QTEST_MAIN(TestQtFileIcons)
#include "tst_qt_file_icons.moc"
