#include "platform_qt/qt_user_interface.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/system_locale.h"

namespace platform {

namespace {

// Message texts break lines with a lone CR; the box breaks them with LF.
QString DialogText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

} // namespace

ui::DialogButton QtUserInterface::ShowMessageDialog(const std::string& text, ui::DialogType type,
                                                    ui::DialogButtons buttons)
{
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setText(DialogText(text));
    const bool warning = type == ui::DialogType::Warning;
    box.setWindowTitle(warning ? QStringLiteral("Warning") : QStringLiteral("Confirm"));
    box.setIcon(warning ? QMessageBox::Warning : QMessageBox::Question);
    if (buttons == ui::DialogButtons::Ok) {
        QPushButton* ok = box.addButton(QMessageBox::Ok);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    } else {
        QPushButton* yes = box.addButton(QMessageBox::Yes);
        QPushButton* no = box.addButton(QMessageBox::No);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return ui::DialogButton::Yes;
    case QMessageBox::No: return ui::DialogButton::No;
    default: return ui::DialogButton::Ok;
    }
}

void QtUserInterface::Beep() { QApplication::beep(); }

char QtUserInterface::DecimalSeparator() { return SystemDecimalSeparator(); }

void QtUserInterface::ShowErrorBox(const std::string& message)
{
    // Titled like the application, which keeps the name Qt derives from the
    // executable.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    DialogText(message), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtUserInterface::RequestTerminate()
{
    // exit() rather than quit(): quit() would first ask every window to close.
    QCoreApplication::exit(0);
}

} // namespace platform
