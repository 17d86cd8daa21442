#pragma once

#include "controls/XTabCtrl.h"

#include <vector>

class CXPropertyPage;

// A tab control with one page per tab: selecting a tab shows its page in the
// page area and hides the page shown before. Tabs come only from AddPage.
// The sheet does not own the pages as objects: they are its child windows.
class CXPageSheet : public CXTabCtrl
{
    Q_OBJECT

public:
    explicit CXPageSheet(QWidget* parent = nullptr);

    // Adds a tab titled like the page, puts the page into the sheet and
    // selects it; returns the tab, null when the page was already created or
    // the tab cannot be added.
    CXTabItem* AddPage(CXPropertyPage* page, const QIcon& icon = QIcon(), DWORD data = 0);
    // Tabs of a sheet come with their pages: refused, -1.
    int AddTab(const CString& title, DWORD data = 0, const QIcon& icon = QIcon()) override;
    // Removes the tab and hides its page; the page remains a child window of
    // the sheet. The page of the new current tab is shown.
    BOOL DeleteTab(int index) override;
    virtual CXPropertyPage* GetPage(int index) const;
    CXPropertyPage* GetCurPage() const { return GetPage(m_nCurPage); }

protected:
    void OnSelectTab(int oldIndex, int newIndex) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<CXPropertyPage*> m_pages;
    int m_nCurPage = -1;
};
