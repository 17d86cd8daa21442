#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

class QWidget;

// Asks the user for a folder of the file system through the prompt (so tests
// answer it): the title shown, the folder preselected, and the chosen path
// after a successful DoBrowse.
class CDirDialog
{
public:
    virtual ~CDirDialog() = default;

    // TRUE when a folder of the file system was chosen and SelChanged took
    // it; the path then stands in GetPath. Cancel, or a path that is no
    // folder, leaves the path as it was and gives FALSE.
    BOOL DoBrowse(QWidget* parent);

    // Whether path may be taken; status may say why not. Any folder by default.
    virtual BOOL SelChanged(const CString& path, CString& status);

    void SetTitle(const CString& title) { m_strTitle = title; }
    void SetSelDir(const CString& folder) { m_strSelDir = folder; }
    const CString& GetPath() const { return m_strPath; }
    const CString& GetStatus() const { return m_strStatus; }

private:
    CString m_strTitle;
    CString m_strPath;
    CString m_strSelDir;
    CString m_strStatus;
};
