// The application object reads no command line: Qt's own options given to
// the program change nothing, and Qt keeps no settings of its own.

#include <QSettings>
#include <QStyle>
#include <QTest>

#include "platform_qt/qt_application.h"

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void qtOptionsAreIgnored();
    void qtSettingsGoNowhere();
    void qtDialogsSpeakItalian();
};

void TestApplication::qtOptionsAreIgnored()
{
    QCOMPARE(QCoreApplication::arguments(), QStringList{QStringLiteral("NALF_it")});
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QVERIFY(QApplication::style()->name().compare(QStringLiteral("windows"), Qt::CaseInsensitive) != 0);
}

void TestApplication::qtSettingsGoNowhere()
{
    // What Qt's file dialog does at the end of its life.
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///proc"));
    settings.sync();
    QCOMPARE(settings.status(), QSettings::AccessError);
    QVERIFY(!QFileInfo::exists(settings.fileName()));
}

void TestApplication::qtDialogsSpeakItalian()
{
    // Qt's translation of its own texts, whatever the locale (the C locale
    // of the plain run included).
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Salva come"));
    QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Stampa"));
}

// The program's own way of starting, with options Qt would otherwise obey.
int main(int, char**)
{
    char name[] = "NALF_it";
    char reverse[] = "-reverse";
    char style[] = "-style";
    char windows[] = "windows";
    char* argv[] = {name, reverse, style, windows, nullptr};
    int argc = 4;
    qtplatform::Application app(argc, argv);
    TestApplication test;
    char* testArgv[] = {name, nullptr};
    return QTest::qExec(&test, 1, testArgv);
}

#include "tst_application.moc"
