// The texts of file errors, and what a system error shows: one of the
// program's texts, or "I/O error N" with an N that never reads as one of the
// program's codes. The tables hold the C library's errno values and, in the
// Windows build, Win32's codes.

#include <cerrno>

#include <QTest>

#include "platform/io_error.h"

#ifdef _WIN32
#include <windows.h>
#endif

using platform::IoAccess;
using platform::IoCode;

namespace {

const QStringList ProgramTexts{"File not found", "Invalid filename", "File access denied", "Disk full",
                               "Invalid numeric input"};

QString Shown(const platform::IoFailure& failure)
{
    // What the error box shows is the exception's text.
    return QString::fromUtf8(platform::IoError(failure).what());
}

} // namespace

Q_DECLARE_METATYPE(platform::IoCode)
Q_DECLARE_METATYPE(platform::IoAccess)

class TestIoError : public QObject {
    Q_OBJECT

private slots:
    void codeText_data();
    void codeText();
    void fromErrno_data();
    void fromErrno();
    void systemNumberNeverReadsAsACode();
#ifdef _WIN32
    void fromWin32_data();
    void fromWin32();
#endif
};

void TestIoError::codeText_data()
{
    QTest::addColumn<IoCode>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("file not found") << IoCode::FileNotFound << "File not found";
    QTest::newRow("invalid filename") << IoCode::InvalidFilename << "Invalid filename";
    QTest::newRow("access denied") << IoCode::AccessDenied << "File access denied";
    QTest::newRow("disk full") << IoCode::DiskFull << "Disk full";
    QTest::newRow("bad number") << IoCode::InvalidNumericInput << "Invalid numeric input";
}

void TestIoError::codeText()
{
    QFETCH(IoCode, code);
    QFETCH(QString, text);
    const platform::IoError error(code);
    QCOMPARE(QString::fromUtf8(error.what()), text);
    QVERIFY(!error.Failure().IsSystem());
    QVERIFY(error.Failure().Code() == code);
}

void TestIoError::fromErrno_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<IoAccess>("access");
    QTest::addColumn<QString>("text");

    QTest::newRow("ENOENT") << ENOENT << IoAccess::Read << "File not found";
    QTest::newRow("ENOTDIR") << ENOTDIR << IoAccess::Write << "Invalid filename";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << IoAccess::Write << "Invalid filename";
    QTest::newRow("EACCES") << EACCES << IoAccess::Write << "File access denied";
    QTest::newRow("EPERM") << EPERM << IoAccess::Write << "File access denied";
    QTest::newRow("EROFS") << EROFS << IoAccess::Write << "File access denied";
    QTest::newRow("EISDIR") << EISDIR << IoAccess::Read << "File access denied";
    QTest::newRow("ENOSPC") << ENOSPC << IoAccess::Write << "Disk full";
#ifdef EDQUOT
    QTest::newRow("EDQUOT") << EDQUOT << IoAccess::Write << "Disk full";
#endif
    // A disk's read or write error is the device's fault, not a refusal.
    QTest::newRow("EIO reading") << EIO << IoAccess::Read << "I/O error 30";
    QTest::newRow("EIO writing") << EIO << IoAccess::Write << "I/O error 29";
    QTest::newRow("EMFILE") << EMFILE << IoAccess::Read << "I/O error 4";
    QTest::newRow("ENFILE") << ENFILE << IoAccess::Write << "I/O error 4";
    QTest::newRow("EBUSY") << EBUSY << IoAccess::Write << "I/O error 32";
#ifdef ETXTBSY
    QTest::newRow("ETXTBSY") << ETXTBSY << IoAccess::Write << "I/O error 32";
#endif
    QTest::newRow("ENXIO keeps its number") << ENXIO << IoAccess::Write << QString("I/O error %1").arg(ENXIO);
    QTest::newRow("EFBIG keeps its number") << EFBIG << IoAccess::Write << QString("I/O error %1").arg(EFBIG);
#ifdef __linux__
    // Linux numbers that are the program's codes: ESRCH 3, ENETUNREACH 101,
    // EISCONN 106.
    QTest::newRow("ESRCH") << ESRCH << IoAccess::Read << "I/O error 31";
    QTest::newRow("ENETUNREACH") << ENETUNREACH << IoAccess::Write << "I/O error 31";
    QTest::newRow("EISCONN") << EISCONN << IoAccess::Write << "I/O error 31";
#endif
}

void TestIoError::fromErrno()
{
    QFETCH(int, err);
    QFETCH(IoAccess, access);
    QFETCH(QString, text);
    QCOMPARE(Shown(platform::IoFailureFromErrno(err, access)), text);
}

// Whatever the system reports, the user reads either one of the program's
// texts or an I/O error whose number is none of the program's codes.
void TestIoError::systemNumberNeverReadsAsACode()
{
    for (const int number : {-1, 0, 2, 3, 5, 101, 106})
        QCOMPARE(platform::IoFailure::System(number).SystemNumber(), 31);
    for (int err = 0; err < 200; ++err) {
        for (const IoAccess access : {IoAccess::Read, IoAccess::Write}) {
            const platform::IoFailure failure = platform::IoFailureFromErrno(err, access);
            if (!failure.IsSystem())
                continue;
            const int n = failure.SystemNumber();
            QVERIFY2(n > 0 && n != 2 && n != 3 && n != 5 && n != 101 && n != 106, qPrintable(QString::number(err)));
            QVERIFY(!ProgramTexts.contains(Shown(failure)));
        }
    }
}

#ifdef _WIN32
void TestIoError::fromWin32_data()
{
    QTest::addColumn<unsigned>("error");
    QTest::addColumn<QString>("text");

    QTest::newRow("file not found") << unsigned(ERROR_FILE_NOT_FOUND) << "File not found";
    QTest::newRow("path not found") << unsigned(ERROR_PATH_NOT_FOUND) << "Invalid filename";
    QTest::newRow("access denied") << unsigned(ERROR_ACCESS_DENIED) << "File access denied";
    QTest::newRow("disk full") << unsigned(ERROR_DISK_FULL) << "Disk full";
    QTest::newRow("handle disk full") << unsigned(ERROR_HANDLE_DISK_FULL) << "Disk full";
    QTest::newRow("sharing violation") << unsigned(ERROR_SHARING_VIOLATION) << "I/O error 32";
    QTest::newRow("write fault") << unsigned(ERROR_WRITE_FAULT) << "I/O error 29";
    QTest::newRow("network name deleted") << unsigned(ERROR_NETNAME_DELETED) << "I/O error 64";
    // Win32 codes whose numbers are the program's disk-full and bad-number codes.
    QTest::newRow("semaphore owned (101)") << unsigned(ERROR_EXCL_SEM_ALREADY_OWNED) << "I/O error 31";
    QTest::newRow("semaphore limit (106)") << unsigned(ERROR_SEM_USER_LIMIT) << "I/O error 31";
}

void TestIoError::fromWin32()
{
    QFETCH(unsigned, error);
    QFETCH(QString, text);
    QCOMPARE(Shown(platform::IoFailureFromWin32(error)), text);
}
#endif

QTEST_APPLESS_MAIN(TestIoError)
#include "tst_io_error.moc"
