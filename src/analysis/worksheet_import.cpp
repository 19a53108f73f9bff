/*
 * Finds and reads the worksheet's saved data file, then turns the six decoded figures into texts
 * that use the user's decimal separator. Any failure is reported as a single Italian sentence in
 * WorksheetImport::error rather than thrown. FileFailureText turns a platform I/O failure into the
 * Italian words those sentences contain.
 */
#include "analysis/worksheet_import.h"

#include "platform/data_folder.h"
#include "platform/file_system.h"
#include "rules/data_file.h"
#include "rules/program_strings.h"

namespace analysis {

std::string WorksheetDataFilePath()
{
    // An empty data file name means the program strings are not set yet, so they are set here
    // before the path is built.
    if (rules::DataFileName.empty())
        rules::SetProgramStrings();
    return platform::RunningProgramDataFilePath(rules::DataFileName);
}

WorksheetImport ImportWorksheetControls(const std::string& path, char separator)
{
    WorksheetImport imported;
    imported.path = path;
    std::string bytes;
    try {
        // A missing file is reported as "not yet saved" rather than as a read error, and nothing
        // is read.
        if (!platform::FileExists(path)) {
            imported.error = "Il foglio di lavoro non ha ancora salvato dati: nessun file " + path + ".";
            return imported;
        }
        bytes = platform::ReadFileBytes(path);
    } catch (const platform::IoError& error) {
        // IoError is caught before the more general PlatformError, so that an I/O failure is named
        // through FileFailureText.
        imported.error = "Dati del foglio di lavoro non letti (" + path + "): " + FileFailureText(error.Failure()) + ".";
        return imported;
    } catch (const platform::PlatformError& error) {
        imported.error = "Dati del foglio di lavoro non letti: " + error.Text() + ".";
        return imported;
    }
    // Six figures are requested. If the decoder returns fewer texts or any bad number, the whole
    // import is refused, so texts holds either all six figures or none.
    const rules::DataFileRead read = rules::DecodeDataFile(bytes, 6);
    if (read.badNumber || read.texts.size() < imported.texts.size()) {
        imported.error = "Il file dei dati del foglio di lavoro (" + path + ") contiene un numero non valido.";
        return imported;
    }
    // The file's texts have the point; the fields show the user's mark.
    for (std::size_t i = 0; i < imported.texts.size(); ++i) {
        // Every '.' becomes the separator, so with ',' the text "0.45" is shown as "0,45".
        imported.texts[i] = read.texts[i];
        for (char& c : imported.texts[i])
            if (c == '.')
                c = separator;
    }
    return imported;
}

std::string FileFailureText(const platform::IoFailure& failure)
{
    // System errors are shown by their number. The listed codes get fixed phrases, and any other
    // code falls back to the failure's own text.
    if (failure.IsSystem())
        return "errore di sistema " + std::to_string(failure.SystemNumber());
    switch (failure.Code()) {
    case platform::IoCode::FileNotFound:
        return "file o cartella non trovati";
    case platform::IoCode::InvalidFilename:
        return "nome di file non valido";
    case platform::IoCode::AccessDenied:
        return "accesso negato";
    case platform::IoCode::DiskFull:
        return "disco pieno";
    case platform::IoCode::InvalidNumericInput:
        return "numero non valido";
    }
    return failure.Text();
}

} // namespace analysis
