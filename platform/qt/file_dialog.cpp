#include "platform/qt/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvantis::qt {

namespace {

// Dialog flags that platform/win32.h has no name for.
constexpr DWORD ofn_overwriteprompt = 0x00000002;

}  // namespace

FileDialog::FileDialog(QWidget* owner, const platform::FileDialogSpec& request)
    : QFileDialog(owner, QString::fromLocal8Bit(request.title)),
      save_(request.save),
      path_must_exist_((request.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0),
      file_must_exist_(!request.save && (request.flags & OFN_FILEMUSTEXIST) != 0) {
    setOption(QFileDialog::DontUseNativeDialog);
    // No renaming, deleting or new folders: Qt asks about those in boxes
    // of its own, run with exec().
    setOption(QFileDialog::ReadOnly);
    setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(file_must_exist_ ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite, (request.flags & ofn_overwriteprompt) == 0);
    setDefaultSuffix(QString());  // the name is taken as typed

    if (!request.filters.empty()) {
        QStringList filters;
        for (const platform::FileFilter& filter : request.filters) filters << name_filter(filter);
        setNameFilters(filters);
        if (request.filter_index >= 1 && request.filter_index <= filters.size()) {
            selectNameFilter(filters[static_cast<int>(request.filter_index) - 1]);
        }
    }
    setDirectory(request.initial_dir.empty() ? QDir::currentPath() : QFile::decodeName(request.initial_dir.c_str()));
    // A name with a folder (the path chosen last time) opens that folder.
    if (!request.file_name.empty()) selectFile(QFile::decodeName(request.file_name.c_str()));
}

QString FileDialog::name_filter(const platform::FileFilter& filter) {
    const QString description = QString::fromLocal8Bit(filter.description);
    const QString patterns = QString::fromLocal8Bit(filter.pattern).replace(u';', u' ');
    const QString shown = QStringLiteral("(%1)").arg(patterns);
    return description.endsWith(shown) ? description : QStringLiteral("%1 %2").arg(description, shown);
}

std::string FileDialog::chosen_path() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : QFile::encodeName(files.front()).toStdString();
}

bool FileDialog::acceptable(const QString& path) const {
    const QFileInfo info(path);
    if (info.isDir()) return true;
    if (file_must_exist_ && !info.exists()) return false;
    return !path_must_exist_ || info.dir().exists();
}

void FileDialog::accept() {
    // Checked here, quietly, so that QFileDialog never runs a box of its
    // own with exec().
    const QStringList files = selectedFiles();
    if (files.isEmpty() || !acceptable(files.front())) {
        QApplication::beep();
        return;
    }
    QFileDialog::accept();
}

}  // namespace orvantis::qt
