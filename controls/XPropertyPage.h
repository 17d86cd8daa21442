#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <QDialog>

#include <functional>

class CXPageSheet;
class QEvent;

// A page of a CXPageSheet: a dialog that lives inside the sheet's page area.
// Its title is the string whose id equals its template id. Enter and Escape
// never close a page. Pages are made with new; the sheet's window owns them
// (Qt deletes them with the sheet).
class CXPropertyPage : public QDialog
{
    Q_OBJECT

public:
    CXPropertyPage(UINT templateId, QWidget* sheet);
    // A page titled by the string captionId rather than by its template id.
    CXPropertyPage(UINT templateId, UINT captionId, QWidget* sheet);
    // A page with a caption of its own.
    CXPropertyPage(UINT templateId, const CString& caption, QWidget* sheet);

    // Puts the page into the sheet, on the sheet's page rectangle, hidden
    // until the sheet selects it, and builds it (OnInitDialog). FALSE when the
    // page cannot be made.
    virtual BOOL CreateInSheet(CXPageSheet* sheet);

    UINT GetTemplateId() const { return m_nTemplateId; }
    const CString& GetTitle() const { return m_strTitle; }
    bool IsCreated() const { return m_bCreated; }
    CXPageSheet* GetSheet() const { return m_pSheet; }

protected:
    // Builds the page's controls once it stands in its sheet.
    virtual BOOL OnInitDialog() { return TRUE; }

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    UINT m_nTemplateId;
    CString m_strTitle;
    CXPageSheet* m_pSheet = nullptr;
    bool m_bCreated = false;
};

// A page keeps Enter and Escape to itself, so the window that holds a sheet
// takes the keys pressed on its pages in its event filter through this: Enter
// runs ok, Escape cancel, as in any dialog. True when the key was taken.
bool TakeDialogKeyOfPage(QObject* watched, QEvent* event, const std::function<void()>& ok,
                         const std::function<void()>& cancel);
