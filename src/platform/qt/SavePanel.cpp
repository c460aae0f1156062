#include "platform/qt/SavePanel.h"

#include <system_error>
#include <utility>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "platform/foundation/StandardFolders.h"
#include "platform/qt/Sheet.h"
#include "platform/qt/WindowFramePlacement.h"

namespace platform::qt {

namespace {

// Qt's dialog adds its default suffix only to a name with no dot at all, so "v1.2" or
// "plan.txt" would leave as they are; the name is put right before the dialog accepts it, so
// that its replace confirmation asks about the file that will really be written. Qt's own
// dialog rather than the desktop's: only its acceptance can be corrected this way.
class SaveFileDialog final : public QFileDialog {
public:
    SaveFileDialog(QWidget* window, SavePanelOptions options)
        : QFileDialog(window, sheetWindowFlags()), options_(std::move(options)) {
        setOption(QFileDialog::DontUseNativeDialog);
        setDirectory(QFile::decodeName(QByteArray::fromStdString(startFolder().string())));
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        if (!options_.allowedFileTypes.empty()) {
            QStringList patterns;
            for (const std::string& type : options_.allowedFileTypes) {
                patterns << "*." + QString::fromStdString(type);
            }
            setNameFilter(patterns.join(' '));
            setDefaultSuffix(QString::fromStdString(options_.allowedFileTypes.front()));
        }
        selectFile(QString::fromStdString(options_.nameFieldStringValue));
        setWindowModality(Qt::WindowModal);
        setAttribute(Qt::WA_DeleteOnClose);
    }

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1) {
            const QString saved = withAllowedFileType(chosen.front(), options_);
            if (saved != chosen.front()) {
                selectFile(saved);
            }
        }
        QFileDialog::accept();
    }

private:
    // The options' folder, else the user's documents, else home.
    std::filesystem::path startFolder() const {
        std::error_code error;
        for (const std::optional<std::filesystem::path>& folder :
             {options_.directory, std::optional(userFolder(UserFolder::documents))}) {
            if (folder && std::filesystem::is_directory(*folder, error)) {
                return *folder;
            }
        }
        return homeFolder();
    }

    SavePanelOptions options_;
};

}  // namespace

SavePanel fileDialogSavePanel(std::function<void(QWidget& dialog)> finish) {
    return [finish = std::move(finish)](QWidget* window, const SavePanelOptions& options,
                                        SavePanelCompletion completion) {
        auto* dialog = new SaveFileDialog(window, options);
        passOnWindowShortcuts(*window, dialog);
        if (finish) {
            finish(*dialog);
        }
        QObject::connect(
            dialog, &QDialog::finished, dialog,
            [dialog, completion = std::move(completion)](int result) {
                const QStringList chosen = dialog->selectedFiles();
                if (result != QDialog::Accepted || chosen.isEmpty()) {
                    completion(std::nullopt);
                    return;
                }
                completion(std::filesystem::path(QFile::encodeName(chosen.front()).toStdString()));
            });
        dialog->open();
        // Qt's dialog takes a size of its own, which a small screen may not hold.
        keepFrameOnScreen(dialog);
    };
}

QString withAllowedFileType(const QString& fileName, const SavePanelOptions& options) {
    if (options.allowsOtherFileTypes || options.allowedFileTypes.empty()) {
        return fileName;
    }
    const QString extension = QFileInfo(fileName).suffix();
    for (const std::string& type : options.allowedFileTypes) {
        if (extension.compare(QString::fromStdString(type), Qt::CaseInsensitive) == 0) {
            return fileName;
        }
    }
    const QString added = QString::fromStdString(options.allowedFileTypes.front());
    return fileName.endsWith('.') ? fileName + added : fileName + '.' + added;
}

}  // namespace platform::qt
