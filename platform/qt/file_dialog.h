// The open and save dialogs: Qt's own file dialog (not the desktop's, so
// that tests can drive it) set up from the program's record.
#ifndef ORVANTIS_PLATFORM_QT_FILE_DIALOG_H
#define ORVANTIS_PLATFORM_QT_FILE_DIALOG_H

#include <QFileDialog>
#include <string>

#include "platform/frontend.h"

namespace orvantis::qt {

class FileDialog final : public QFileDialog {
public:
    FileDialog(QWidget* owner, const platform::FileDialogSpec& request);

    // The path the user chose, as the program takes it.
    std::string chosen_path() const;

    // The filter of `filter` as Qt writes it: "Line files (*.LIN)".
    static QString name_filter(const platform::FileFilter& filter);

    void accept() override;

private:
    // Whether `path` may be answered; a folder is always taken (the dialog
    // opens it).
    bool acceptable(const QString& path) const;

    bool save_;
    bool path_must_exist_;
    bool file_must_exist_;
};

}  // namespace orvantis::qt

#endif
