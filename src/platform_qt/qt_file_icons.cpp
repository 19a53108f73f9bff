#include "platform_qt/qt_file_icons.h"

#include <QFileInfo>

namespace qtplatform {

QIcon PlainFileIconProvider::icon(const QFileInfo& info) const
{
    // The theme's icons are looked up once: a lookup probes dozens of files,
    // and the dialog asks for an icon for every entry at every refresh.
    const IconType type = info.isRoot() ? Drive : info.isDir() ? Folder : File;
    const std::lock_guard<std::mutex> lock(mutex_);
    QIcon& cached = icons_[type];
    if (cached.isNull())
        cached = icon(type);
    return cached;
}

QString PlainFileIconProvider::type(const QFileInfo& info) const
{
    if (info.isRoot())
        return QStringLiteral("Drive");
    if (info.isDir())
        return QStringLiteral("Folder");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("File") : suffix + QStringLiteral(" File");
}

} // namespace qtplatform
