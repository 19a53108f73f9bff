// A window holding the single-case tab alone, for the real-window tests and
// the screenshots until the analyses' program hosts it. Not shipped.

#include <QVBoxLayout>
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
    window.resize(1300, 700);
    window.show();
    const int status = app.exec();
    ui::Install(nullptr);
    return status;
}
