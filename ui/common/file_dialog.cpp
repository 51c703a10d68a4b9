#include "file_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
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

// Qt's own dialog reads a typed name that holds a double quote as a list of
// names, each quoted part one file ('"a.txt" "b.txt"'): Enter on
// 'report "final".txt' chose the file "final", and clicking
// 'слова и "кавычки".txt' in the list selected "кавычки" beside it. Here the
// dialog chooses one file, and a file name may hold quotes: the typed name is
// that file, relative to the shown folder unless absolute.
class OneNameDialog : public QFileDialog {
public:
    OneNameDialog(QWidget *parent, const QString &title) : QFileDialog(parent, title) {}

    // Takes over from Qt's reading of the name line; the widgets must exist
    // (after DontUseNativeDialog).
    void readNameLiterally()
    {
        m_name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        m_view = findChild<QAbstractItemView *>(QStringLiteral("listView"));
        if (!m_name || !m_view)
            return;
        // Qt selects in the list every file the typed name would list; the
        // list follows the name as one name instead.
        QObject::disconnect(m_name, SIGNAL(textChanged(QString)), this, SLOT(_q_autoCompleteFileName(QString)));
        connect(m_name, &QLineEdit::textChanged, this, [this] { followName(); });
    }

    // The chosen file, once accepted.
    QString chosenPath() const { return m_typedPath.isEmpty() ? selectedFiles().value(0) : m_typedPath; }

    void accept() override
    {
        const QString typed = m_name ? m_name->text() : QString();
        // Without a quote Qt reads the name as one name already.
        if (!typed.contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        const QString path = typedPath(typed);
        const QFileInfo info(path);
        if (info.isDir()) {
            setDirectory(info.absoluteFilePath());
            return;
        }
        m_typedPath = path;
        emit filesSelected({path});
        emit fileSelected(path);
        QDialog::accept();
    }

private:
    // As Qt reads a name without quotes: relative to the shown folder, and
    // "~/" for the home folder unless the shown folder holds such a path.
    QString typedPath(const QString &typed) const
    {
        const QString inFolder = directory().absoluteFilePath(typed);
        if (typed.startsWith(QLatin1String("~/")) && !QFileInfo::exists(inFolder))
            return QDir::homePath() + typed.mid(1);
        return inFolder;
    }

    // Selects the file of the shown folder that the name line names, or nothing.
    void followName()
    {
        QItemSelectionModel *selection = m_view->selectionModel();
        const QString typed = m_name->text();
        QModelIndex row;
        auto *proxy = qobject_cast<QAbstractProxyModel *>(m_view->model());
        auto *files = qobject_cast<QFileSystemModel *>(proxy ? proxy->sourceModel() : m_view->model());
        if (files && !typed.isEmpty() && !typed.contains(QLatin1Char('/'))) {
            const QModelIndex source = files->index(directory().absoluteFilePath(typed));
            if (source.isValid() && files->fileName(source) == typed)
                row = proxy ? proxy->mapFromSource(source) : source;
            if (row.parent() != m_view->rootIndex())
                row = {};
        }
        if (row.isValid()) {
            if (!selection->isRowSelected(row.row(), row.parent()))
                selection->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else if (selection->hasSelection()) {
            selection->clearSelection();
        }
        // Qt judges a quoted name by its quoted parts ('a "" b.txt' left the
        // button disabled); every such name is a file name.
        if (typed.contains(QLatin1Char('"')))
            if (auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
                if (QPushButton *button = buttons->button(acceptMode() == AcceptSave ? QDialogButtonBox::Save
                                                                                     : QDialogButtonBox::Open))
                    button->setEnabled(true);
    }

    QLineEdit *m_name = nullptr;
    QAbstractItemView *m_view = nullptr;
    QString m_typedPath;
};

} // namespace

Toolkit::FileChoice RunFileDialog(QWidget *parent, const QString &title, const QList<FileFilter> &filters,
                                  int filterIndex, bool forSaving)
{
    QStringList descriptions;
    for (const FileFilter &f : filters)
        descriptions << f.description;

    OneNameDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("dialog"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.readNameLiterally();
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
    if (dialog.exec() != QDialog::Accepted || dialog.chosenPath().isEmpty())
        return choice;
    choice.path = dialog.chosenPath();
    choice.filterIndex = int(descriptions.indexOf(dialog.selectedNameFilter())) + 1;
    return choice;
}
