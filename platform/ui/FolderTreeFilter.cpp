/*
 * Decides row by row which folders of a QFileSystemModel reach the folder tree, comparing path
 * strings with the root and start folder given at construction. IsSameOrBelow does every
 * comparison.
 */
#include "platform/ui/FolderTreeFilter.h"

#include <QFileSystemModel>

CFolderTreeFilter::CFolderTreeFilter(const QString& root, const QString& shown, QObject* parent)
    : QSortFilterProxyModel(parent), m_root(root), m_shown(shown)
{
}

bool CFolderTreeFilter::IsSameOrBelow(const QString& path, const QString& folder)
{
    if (path == folder)
        return true;
    // A "/" is added so that "/home/ab" does not count as below "/home/a"; a folder that already
    // ends in "/", such as "/", is used as it is.
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

bool CFolderTreeFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const auto* model = static_cast<const QFileSystemModel*>(sourceModel());
    const QModelIndex index = model->index(sourceRow, 0, sourceParent);
    const QString path = model->filePath(index);
    // The root and the folders that lead to it.
    if (IsSameOrBelow(m_root, path))
        return true;
    // This rejects everything outside the root that is not on the way to it, such as the root's
    // siblings.
    if (!IsSameOrBelow(path, m_root))
        return false;
    // Dot-named folders pass only when they lead to the start folder or are that folder.
    if (model->fileName(index).startsWith(QLatin1Char('.')))
        return !m_shown.isEmpty() && IsSameOrBelow(m_shown, path);
    return true;
}
