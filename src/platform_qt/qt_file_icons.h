#pragma once
// Icons and type names for the file dialog that come from a file's kind
// alone. Qt's own provider asks the MIME database, which reads a file's
// first bytes when its name does not tell: in /proc or /dev that read can
// block for ever (/proc/kmsg) and the dialog is never painted.

#include <QAbstractFileIconProvider>
#include <QIcon>

#include <map>
#include <mutex>

namespace qtplatform {

class PlainFileIconProvider final : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;
    // Drive, folder or file, from the file's status only.
    QIcon icon(const QFileInfo& info) const override;
    // "Drive", "Folder", "File", or "txt File" from the name's suffix.
    QString type(const QFileInfo& info) const override;

private:
    // The dialog's file model asks from its gathering thread as well.
    mutable std::mutex mutex_;
    mutable std::map<IconType, QIcon> icons_;
};

} // namespace qtplatform
