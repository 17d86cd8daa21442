/*
 * Keeps a list of pages in step with the tab list, so page i belongs to tab i. AddPage and
 * DeleteTab change both lists together; the base control's SelectTab calls OnSelectTab, which
 * hides the old page, shows the new one and records it in m_nCurPage. Every page is placed on the
 * base's page rectangle when added and on each resize.
 */
#include "controls/XPageSheet.h"

#include "controls/XPropertyPage.h"

#include <QResizeEvent>
#include <QtGlobal>

CXPageSheet::CXPageSheet(QWidget* parent) : CXTabCtrl(parent) {}

CXTabItem* CXPageSheet::AddPage(CXPropertyPage* page, const QIcon& icon, DWORD data)
{
    if (!page || page->IsCreated()) {
        qWarning("CXPageSheet::AddPage: the page is missing or already in a sheet");
        return nullptr;
    }
    const int index = CXTabCtrl::AddTab(page->GetTitle(), data, icon);
    if (index < 0)
        return nullptr;
    // A page that cannot be built takes its tab away again, keeping both lists the same length.
    if (!page->CreateInSheet(this)) {
        CXTabCtrl::DeleteTab(index);
        return nullptr;
    }
    m_pages.push_back(page);
    SelectTab(index);
    // Lay the pages out on the page area at once.
    for (CXPropertyPage* each : m_pages)
        each->setGeometry(GetPageRect().ToQRect());
    return GetTab(index);
}

int CXPageSheet::AddTab(const CString& title, DWORD data, const QIcon& icon)
{
    (void)title;
    (void)data;
    (void)icon;
    qWarning("CXPageSheet::AddTab: tabs of a sheet are added with AddPage");
    return -1;
}

BOOL CXPageSheet::DeleteTab(int index)
{
    CXPropertyPage* page = GetPage(index);
    if (!page)
        return CXTabCtrl::DeleteTab(index);
    if (page->isAncestorOf(QWidget::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    page->hide();
    // Removed before the base removes the tab, since the base may select a neighbour at once and
    // OnSelectTab must find that tab's page at its new index.
    m_pages.erase(m_pages.begin() + index);
    if (index == m_nCurPage)
        m_nCurPage = -1;
    const BOOL deleted = CXTabCtrl::DeleteTab(index);
    // The base can shift the selection without calling OnSelectTab: removing tab 0 while tab 2 is
    // current leaves tab 1 current.
    m_nCurPage = GetCurSel();
    return deleted;
}

CXPropertyPage* CXPageSheet::GetPage(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return nullptr;
    return m_pages[static_cast<std::size_t>(index)];
}

void CXPageSheet::OnSelectTab(int oldIndex, int newIndex)
{
    CXPropertyPage* oldPage = GetPage(oldIndex);
    CXPropertyPage* newPage = GetPage(newIndex);
    // A page that held the focus gives it back to the strip before it hides,
    // so the focus never stays in a hidden page.
    if (oldPage && oldPage != newPage) {
        if (oldPage->isAncestorOf(QWidget::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        oldPage->hide();
    }
    if (newPage) {
        newPage->show();
        m_nCurPage = newIndex;
    }
}

void CXPageSheet::resizeEvent(QResizeEvent* event)
{
    CXTabCtrl::resizeEvent(event);
    for (CXPropertyPage* page : m_pages)
        page->setGeometry(GetPageRect().ToQRect());
}
