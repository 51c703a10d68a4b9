#include "file_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace {

// Shows the files that the selected filter's own patterns match; Qt's
// parsing of the descriptions would take "(*.txt, *.ini)" for patterns.
class PatternProxy : public QSortFilterProxyModel {
public:
    QStringList patterns;

    void refresh() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        auto *model = qobject_cast<QFileSystemModel *>(sourceModel());
        if (!model)
            return true;
        const QModelIndex index = model->index(row, 0, parent);
        if (model->isDir(index))
            return true;
        return MatchesPatterns(model->fileName(index), patterns);
    }
};

} // namespace

Toolkit::FileChoice RunFileDialog(QWidget *parent, const QString &title, const QList<FileFilter> &filters,
                                  int filterIndex, bool forSaving)
{
    QStringList descriptions;
    for (const FileFilter &f : filters)
        descriptions << f.description;

    QFileDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("dialog"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    auto *proxy = new PatternProxy;
    dialog.setProxyModel(proxy);
    dialog.setNameFilters(descriptions);

    const auto useFilter = [&](const QString &description) {
        const qsizetype i = descriptions.indexOf(description);
        proxy->patterns = i >= 0 ? filters[i].patterns : QStringList{QStringLiteral("*")};
        if (auto *model = qobject_cast<QFileSystemModel *>(proxy->sourceModel()))
            model->setNameFilters({});
        proxy->refresh();
    };
    // Qt's own dialog, in save mode, replaces the suffix of the typed name with
    // the first pattern of a newly chosen filter ("page.html" became
    // "page.txt,"). Here a filter only filters the list: the name stays as
    // typed, so that handler is cut off and useFilter does the filtering.
    if (auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        QObject::disconnect(types, &QComboBox::activated, &dialog, nullptr);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useFilter);
    if (filterIndex >= 1 && filterIndex <= descriptions.size()) {
        dialog.selectNameFilter(descriptions[filterIndex - 1]);
        useFilter(descriptions[filterIndex - 1]);
    }

    Toolkit::FileChoice choice{QString(), filterIndex};
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return choice;
    choice.path = dialog.selectedFiles().constFirst();
    choice.filterIndex = int(descriptions.indexOf(dialog.selectedNameFilter())) + 1;
    return choice;
}
