// The texts of I/O errors and the mapping of system errors onto their codes.

#include <cerrno>

#include <QTest>

#include "platform/io_error.h"

class TestIoError : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void codeFromErrno_data();
    void codeFromErrno();
};

void TestIoError::text_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("2") << 2 << "File not found";
    QTest::newRow("3") << 3 << "Invalid filename";
    QTest::newRow("5") << 5 << "File access denied";
    QTest::newRow("101") << 101 << "Disk full";
    QTest::newRow("106") << 106 << "Invalid numeric input";
    QTest::newRow("32") << 32 << "I/O error 32";
}

void TestIoError::text()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(platform::IoErrorText(code)), text);
    const platform::IoError error(code);
    QCOMPARE(error.Code(), code);
    QCOMPARE(QString::fromUtf8(error.what()), text);
}

void TestIoError::codeFromErrno_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("code");

    QTest::newRow("ENOENT") << ENOENT << 2;
    QTest::newRow("ENOTDIR") << ENOTDIR << 3;
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 3;
    QTest::newRow("EACCES") << EACCES << 5;
    QTest::newRow("EPERM") << EPERM << 5;
    QTest::newRow("EROFS") << EROFS << 5;
    QTest::newRow("EISDIR") << EISDIR << 5;
    QTest::newRow("ENOSPC") << ENOSPC << 101;
#ifdef EDQUOT
    QTest::newRow("EDQUOT") << EDQUOT << 101;
#endif
    QTest::newRow("EIO keeps its number") << EIO << EIO;
}

void TestIoError::codeFromErrno()
{
    QFETCH(int, err);
    QFETCH(int, code);
    QCOMPARE(platform::IoCodeFromErrno(err), code);
}

QTEST_APPLESS_MAIN(TestIoError)
#include "tst_io_error.moc"
