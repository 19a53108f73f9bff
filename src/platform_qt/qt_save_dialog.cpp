/*
 * HasWildcard looks only at the name after the last folder. SaveFileDialog uses Qt's own save
 * dialog, and its accept lets a name without wildcards through. A name with wildcards instead
 * moves the listing to the pattern's folder, filters it by the pattern and clears the name.
 */
#include "platform_qt/qt_save_dialog.h"

#include <QFileInfo>

#include "platform_qt/qt_window_decoration.h"

namespace qtplatform {

bool HasWildcard(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

SaveFileDialog::SaveFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setSizeGripEnabled(true);
    MakeModalFrame(this, true);
}

void SaveFileDialog::accept()
{
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty() || !HasWildcard(chosen.front())) {
        QFileDialog::accept();
        return;
    }
    const QFileInfo pattern(chosen.front());
    setDirectory(pattern.absolutePath());
    setNameFilter(pattern.fileName());
    selectFile(QString());
}

} // namespace qtplatform
