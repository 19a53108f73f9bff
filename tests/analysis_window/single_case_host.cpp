// A window holding the single-case tab alone, for the real-window tests and
// the screenshots until the analyses' program hosts it. Not shipped.

#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <QWidget>

#include "analysis_window/single_case_tab.h"
#include "platform_qt/qt_accessibility.h"
#include "platform_qt/qt_application.h"
#include "platform_qt/qt_user_interface.h"

int main(int argc, char** argv)
{
    qtplatform::Application app(argc, argv);
    // The name the AT-SPI driver of the real-window tests looks for.
    QCoreApplication::setApplicationName(QStringLiteral("NALF_it"));
    qtplatform::LoadItalianQtTranslation();
    qtplatform::QtUserInterface userInterface;
    ui::Install(&userInterface);
    QWidget window;
    window.setObjectName(QStringLiteral("finestraProva"));
    window.setWindowTitle(QStringLiteral("NALF_it Analisi (prova del caso singolo)"));
    qtplatform::ExposeAsWindow(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new analysiswindow::SingleCaseTab(&window));
    // As large as the screen allows, room left for a frame and a title bar.
    const QRect screen = window.screen()->availableGeometry();
    window.resize(std::min(1300, screen.width() * 96 / 100), std::min(700, screen.height() * 92 / 100));
    window.move(screen.topLeft());
    // Ctrl+Q closes it, so a test ends it as a user does and the program
    // leaves the accessibility bus in order.
    QObject::connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), &window), &QShortcut::activated,
                     &window, &QWidget::close);
    window.show();
    const int status = app.exec();
    ui::Install(nullptr);
    return status;
}
