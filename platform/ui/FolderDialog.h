#pragma once

#include "platform/ui/Prompt.h"

#include <QDialog>
#include <QString>

class CFolderTreeFilter;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

// The folder picker the real prompt shows: a tree of folders that starts at
// the request's root, an optional status line under it, and OK enabled only
// while the folder selected may be chosen, as the request's selChanged says.
class CFolderDialog : public QDialog
{
    Q_OBJECT

public:
    CFolderDialog(QWidget* parent, const CFolderRequest& request);

    // The folder selected now; empty when none is.
    CString GetPath() const;
    // The whole status text; the line may show it shortened.
    const QString& GetStatusText() const { return m_statusText; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSelectionChanged();
    void ShowStatus();

    CFolderRequest m_request;
    QFileSystemModel* m_pModel = nullptr;
    CFolderTreeFilter* m_pFilter = nullptr;
    QTreeView* m_pTree = nullptr;
    QLabel* m_pStatus = nullptr;
    QPushButton* m_pOk = nullptr;
    QString m_statusText;
    CString m_startPath;
};
