// The real message dialogs, answered by a timer from inside their own event
// loop, so that no test blocks: titles, icons, default and Escape buttons,
// line breaks, and the error box.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform_qt/qt_application.h"
#include "platform_qt/qt_user_interface.h"

namespace {

// What the open box showed, read before it is answered.
struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    Qt::WindowFlags flags;
};

// Once the box is open: records it, then answers with `key` (Enter, Escape).
void AnswerWhenOpen(Seen& seen, Qt::Key key)
{
    QTimer::singleShot(0, [&seen, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            AnswerWhenOpen(seen, key);  // not on the screen yet
            return;
        }
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.flags = box->windowFlags();
        QTest::keyClick(box, key);
    });
}

// A modal dialog's frame offers neither minimising nor maximising.
void CheckModalFrame(Qt::WindowFlags flags)
{
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
}

} // namespace

Q_DECLARE_METATYPE(ui::DialogType)
Q_DECLARE_METATYPE(ui::DialogButtons)
Q_DECLARE_METATYPE(ui::DialogButton)

class TestQtUserInterface : public QObject {
    Q_OBJECT
private slots:
    // With Qt's Italian installed, as the program runs: the message dialogs
    // keep their English buttons all the same.
    void initTestCase() { QVERIFY(qtplatform::LoadItalianQtTranslation()); }
    void messageDialog_data();
    void messageDialog();
    void errorBox();
};

void TestQtUserInterface::messageDialog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ui::DialogType>("type");
    QTest::addColumn<ui::DialogButtons>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<ui::DialogButton>("answer");
    using ui::DialogButton;
    using ui::DialogButtons;
    using ui::DialogType;
    QTest::newRow("exit, Escape answers No")
        << "Uscita dal programma?" << DialogType::Confirmation << DialogButtons::YesNo
        << int(Qt::Key_Escape) << "Confirm" << "Uscita dal programma?" << "&Yes" << DialogButton::No;
    QTest::newRow("exit, Enter answers Yes")
        << "Uscita dal programma?" << DialogType::Confirmation << DialogButtons::YesNo
        << int(Qt::Key_Return) << "Confirm" << "Uscita dal programma?" << "&Yes" << DialogButton::Yes;
    QTest::newRow("warning, CR shown as a line break")
        << "Errore di input\r\rInserire solo dati numerici." << DialogType::Warning << DialogButtons::Ok
        << int(Qt::Key_Escape) << "Warning" << "Errore di input\n\nInserire solo dati numerici."
        << "&OK" << DialogButton::Ok;
}

void TestQtUserInterface::messageDialog()
{
    QFETCH(QString, text);
    QFETCH(ui::DialogType, type);
    QFETCH(ui::DialogButtons, buttons);
    QFETCH(int, key);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QFETCH(QString, defaultButton);
    QFETCH(ui::DialogButton, answer);

    qtplatform::QtUserInterface ui;
    Seen seen;
    AnswerWhenOpen(seen, static_cast<Qt::Key>(key));
    QCOMPARE(ui.ShowMessageDialog(text.toStdString(), type, buttons), answer);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, shown);
    QCOMPARE(seen.icon, type == ui::DialogType::Warning ? QMessageBox::Warning : QMessageBox::Question);
    QCOMPARE(seen.defaultButton.remove(QLatin1Char('&')), defaultButton.remove(QLatin1Char('&')));
    CheckModalFrame(seen.flags);
}

void TestQtUserInterface::errorBox()
{
    qtplatform::QtUserInterface ui;
    Seen seen;
    AnswerWhenOpen(seen, Qt::Key_Return);
    ui.ShowErrorBox("File access denied.");
    QCOMPARE(seen.text, QStringLiteral("File access denied."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.title, QApplication::applicationName());
    QCOMPARE(seen.defaultButton, QStringLiteral("&OK"));
    CheckModalFrame(seen.flags);
}

QTEST_MAIN(TestQtUserInterface)
#include "tst_qt_user_interface.moc"
