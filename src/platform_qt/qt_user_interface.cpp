#include "platform_qt/qt_user_interface.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/system_locale.h"
#include "platform_qt/qt_window_decoration.h"

namespace qtplatform {

namespace {

// Message texts break lines with a lone CR; the box breaks them with LF.
QString DialogText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// The message dialogs keep their English buttons, as their titles and
// texts are kept, while Qt's own dialogs speak Italian.
QPushButton* AddButton(QMessageBox& box, QMessageBox::StandardButton which)
{
    QPushButton* button = box.addButton(which);
    switch (which) {
    case QMessageBox::Yes: button->setText(QStringLiteral("&Yes")); break;
    case QMessageBox::No: button->setText(QStringLiteral("&No")); break;
    default: button->setText(QStringLiteral("&OK")); break;
    }
    return button;
}

} // namespace

ui::DialogButton QtUserInterface::ShowMessageDialog(const std::string& text, ui::DialogType type,
                                                    ui::DialogButtons buttons)
{
    QMessageBox box;
    MakeModalFrame(&box, false);
    box.setTextFormat(Qt::PlainText);
    box.setText(DialogText(text));
    const bool warning = type == ui::DialogType::Warning;
    box.setWindowTitle(warning ? QStringLiteral("Warning") : QStringLiteral("Confirm"));
    box.setIcon(warning ? QMessageBox::Warning : QMessageBox::Question);
    if (buttons == ui::DialogButtons::Ok) {
        QPushButton* ok = AddButton(box, QMessageBox::Ok);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    } else {
        QPushButton* yes = AddButton(box, QMessageBox::Yes);
        QPushButton* no = AddButton(box, QMessageBox::No);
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

char QtUserInterface::DecimalSeparator() { return platform::SystemDecimalSeparator(); }

void QtUserInterface::ShowErrorBox(const std::string& message)
{
    // Titled like the application, which keeps the name Qt derives from the
    // executable.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), DialogText(message));
    MakeModalFrame(&box, false);
    box.setDefaultButton(AddButton(box, QMessageBox::Ok));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtUserInterface::RequestTerminate()
{
    // exit() rather than quit(): quit() would first ask every window to close.
    QCoreApplication::exit(0);
}

} // namespace qtplatform
