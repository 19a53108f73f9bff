/*
 * Answers icon and type queries only from whether an entry is a root, a folder or a file, so every
 * file shares one icon.
 */
#include "platform/qt_file_icons.h"

#include <QFileInfo>

namespace platform {

QIcon PlainFileIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    return icon(File);
}

QString PlainFileIconProvider::type(const QFileInfo& info) const
{
    if (info.isRoot())
        return QStringLiteral("Drive");
    if (info.isDir())
        return QStringLiteral("Folder");
    const QString suffix = info.suffix();
    // E.g. "report.csv" gives "csv File"; a name without a suffix gives "File".
    return suffix.isEmpty() ? QStringLiteral("File") : suffix + QStringLiteral(" File");
}

} // namespace platform
