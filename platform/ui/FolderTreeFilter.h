#pragma once

#include <QSortFilterProxyModel>
#include <QString>

// Which folders of a file-system model the folder picker's tree shows: the
// root and the folders below it, and the chain of folders above the root that
// leads down to it (the tree starts below that chain, so it is never seen).
// Hidden folders are left out, except those on the way to the folder shown
// at the start, so a current folder under "~/.local" is still shown.
class CFolderTreeFilter : public QSortFilterProxyModel
{
public:
    // root and shown are clean absolute paths; shown may be empty.
    CFolderTreeFilter(const QString& root, const QString& shown, QObject* parent);

    // Whether path is folder itself or lies below it; both clean and absolute.
    static bool IsSameOrBelow(const QString& path, const QString& folder);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_root;
    QString m_shown;
};
