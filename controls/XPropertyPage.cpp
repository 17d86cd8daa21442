/*
 * Makes a dialog that lives as a frameless child inside a CXPageSheet's page area. CreateInSheet
 * reparents, sizes and hides the page, then runs OnInitDialog, and afterwards resizeEvent holds
 * the page on the sheet's page rectangle. Enter and Escape are swallowed by the page, and the
 * window around it can act on them through TakeDialogKeyOfPage.
 */
#include "controls/XPropertyPage.h"

#include "controls/XPageSheet.h"
#include "platform/uicore/StringTable.h"

#include <QKeyEvent>

CXPropertyPage::CXPropertyPage(UINT templateId, QWidget* sheet)
    : CXPropertyPage(templateId, templateId, sheet)
{
}

CXPropertyPage::CXPropertyPage(UINT templateId, UINT captionId, QWidget* sheet)
    : QDialog(sheet), m_nTemplateId(templateId), m_strTitle(LoadString(captionId)),
      m_pSheet(dynamic_cast<CXPageSheet*>(sheet))
{
}

CXPropertyPage::CXPropertyPage(UINT templateId, const CString& caption, QWidget* sheet)
    : QDialog(sheet), m_nTemplateId(templateId), m_strTitle(caption),
      m_pSheet(dynamic_cast<CXPageSheet*>(sheet))
{
}

BOOL CXPropertyPage::CreateInSheet(CXPageSheet* sheet)
{
    if (!sheet)
        return FALSE;
    m_pSheet = sheet;
    // A child of the sheet without a frame of its own.
    setParent(sheet, Qt::Widget);
    // A page paints its own dialog background over the sheet.
    setAutoFillBackground(true);
    setGeometry(sheet->GetPageRect().ToQRect());
    hide();
    // Marked before OnInitDialog so resizes during it are already held to the page rectangle;
    // cleared on failure so the page does not count as created.
    m_bCreated = true;
    if (!OnInitDialog()) {
        m_bCreated = false;
        return FALSE;
    }
    return TRUE;
}

void CXPropertyPage::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // A page never closes on these keys, nor does the window around it.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CXPropertyPage::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_bCreated && m_pSheet) {
        const QRect page = m_pSheet->GetPageRect().ToQRect();
        // Only when different, so the setGeometry call does not set off the same correction again.
        if (geometry() != page)
            setGeometry(page);
    }
}

bool TakeDialogKeyOfPage(QObject* watched, QEvent* event, const std::function<void()>& ok,
                         const std::function<void()>& cancel)
{
    if (event->type() != QEvent::KeyPress || !dynamic_cast<CXPropertyPage*>(watched))
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ok();
        return true;
    case Qt::Key_Escape:
        cancel();
        return true;
    default:
        return false;
    }
}
