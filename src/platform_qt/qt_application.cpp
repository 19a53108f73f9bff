#include "platform_qt/qt_application.h"

#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QSettings>
#include <QStyle>
#include <QTranslator>

#include "platform_qt/qt_readable_style.h"
#include "ui/user_interface.h"

namespace qtplatform {

namespace {

// QApplication keeps references to its argument count and vector for its
// whole life; there is one application object per process.
int programOnlyCount = 1;
char* programOnlyArguments[2] = {nullptr, nullptr};

int& ProgramNameOnly(char* programName)
{
    programOnlyArguments[0] = programName;
    return programOnlyCount;
}

} // namespace

Application::Application(int& /*argc*/, char** argv)
    : QApplication(ProgramNameOnly(argv[0]), programOnlyArguments)
{
    KeepNoQtSettings();
    LoadItalianQtTranslation();
    setStyle(new ReadableStyle(style()->name()));
    setPalette(ReadablePalette(style()->standardPalette()));
}

void Application::Identify(const QString& desktopEntryId, const QString& iconFolder)
{
    setDesktopFileName(desktopEntryId);
    QIcon icon;
    for (const QString& file : QDir(iconFolder).entryList({QStringLiteral("*.png")}, QDir::Files))
        icon.addFile(iconFolder + QLatin1Char('/') + file);
    setWindowIcon(icon);
}

bool LoadItalianQtTranslation()
{
    static QTranslator* translator = nullptr;  // one per process, for the application's life
    if (translator)
        return true;
    auto* candidate = new QTranslator(qApp);
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
        if (candidate->load(QStringLiteral("qtbase_it"), folder)) {
            QCoreApplication::installTranslator(candidate);
            translator = candidate;
            return true;
        }
    }
    delete candidate;
    return false;
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    ui::RunReportingErrors([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void KeepNoQtSettings()
{
    // A file inside a device cannot be created, not even by root; on Windows
    // the ini format (rather than the registry) is sent to the NUL device.
#ifdef _WIN32
    const QString nowhere = QStringLiteral("NUL");
#else
    const QString nowhere = QStringLiteral("/dev/null");
#endif
    QSettings::setDefaultFormat(QSettings::IniFormat);
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, nowhere);
        QSettings::setPath(format, QSettings::SystemScope, nowhere);
    }
}

} // namespace qtplatform
