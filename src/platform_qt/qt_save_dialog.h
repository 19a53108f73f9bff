#pragma once
// The save-file dialog: a file name holding a wildcard ('*' or '?') is never
// saved under that name; it becomes the filter of the listing, as in the
// Windows dialog, and the dialog stays open for the real name.

#include <QFileDialog>

namespace qtplatform {

class SaveFileDialog final : public QFileDialog {
public:
    explicit SaveFileDialog(QWidget* parent);
    void accept() override;
};

// True when the file name (not its folder) holds '*' or '?'.
bool HasWildcard(const QString& path);

} // namespace qtplatform
