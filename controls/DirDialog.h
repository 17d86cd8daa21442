#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

class QWidget;

// Asks the user for a folder of the file system through the prompt (so tests
// answer it): the title shown, the root the browse cannot leave, the folder
// preselected, whether a status line is shown, and the chosen path after a
// successful DoBrowse. SelChanged decides, as the selection changes, whether
// OK may be pressed.
class CDirDialog
{
public:
    virtual ~CDirDialog() = default;

    // TRUE when a folder of the file system inside the root was chosen and
    // SelChanged took it; the path then stands in GetPath. Cancel, a root
    // that is no folder, or a path that is no folder leaves the path as it
    // was and gives FALSE.
    BOOL DoBrowse(QWidget* parent);

    // Whether path may be taken (path is empty when the selection is no
    // folder); status may say why not. Any folder by default.
    virtual BOOL SelChanged(const CString& path, CString& status);

    void SetTitle(const CString& title) { m_strTitle = title; }
    // Empty: the whole file system.
    void SetRoot(const CString& folder) { m_strRoot = folder; }
    void SetSelDir(const CString& folder) { m_strSelDir = folder; }
    // Shows a status line under the tree: SelChanged's status text, or the
    // folder selected when it gives none. Off until set.
    void SetStatusText(BOOL show) { m_bStatusText = show; }
    const CString& GetPath() const { return m_strPath; }
    const CString& GetStatus() const { return m_strStatus; }

private:
    CString m_strTitle;
    CString m_strPath;
    CString m_strRoot;
    CString m_strSelDir;
    CString m_strStatus;
    BOOL m_bStatusText = FALSE;
};
