#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/ui/Point.h"
#include "platform/ui/Rect.h"

#include <QIcon>

#include <memory>

class CXTabCtrl;
class QFontMetrics;
class QPainter;

// One tab of a CXTabCtrl: its title, a caller's value, an optional icon, and
// where it stands in the strip. Items are made by Create only and belong to
// their tab control.
class CXTabItem
{
public:
    static std::unique_ptr<CXTabItem> Create(const CString& title, CXTabCtrl* owner);
    virtual ~CXTabItem() = default;
    CXTabItem(const CXTabItem&) = delete;
    CXTabItem& operator=(const CXTabItem&) = delete;

    // The tab's rectangle in the control: x and width from the layout, the
    // tab height, at the top of the client area for tabs along the top and
    // one pixel above the tab row's bottom otherwise.
    virtual CRect GetRect() const;
    virtual void SetIcon(const QIcon& icon);
    virtual BOOL HitTest(CPoint point) const;
    // The title, shortened with "..." until it fits; a focus rectangle when focus is set.
    virtual void DrawText(QPainter& painter, BOOL selected, BOOL focus);
    // The icon part; returns the x where the text starts.
    virtual int Draw(QPainter& painter, BOOL selected);
    virtual void DrawFrame(QPainter& painter, BOOL selected);
    // Title width + margins (+ icon), at least margin + 8.
    virtual int MeasureWidth(const QFontMetrics& metrics) const;
    virtual void Paint(QPainter& painter, BOOL selected, BOOL focused);

    const CString& GetTitle() const { return m_strTitle; }
    DWORD GetData() const { return m_dwData; }
    void SetData(DWORD data) { m_dwData = data; }
    const QIcon& GetIcon() const { return m_icon; }
    int GetWidth() const { return m_nWidth; }
    void SetWidth(int width) { m_nWidth = width; }
    int GetX() const { return m_nX; }
    void SetX(int x) { m_nX = x; }
    // What DrawText last drew (empty when nothing fitted), for checks of the shortening.
    const CString& GetShownText() const { return m_strShown; }

    // The longest form of title that fits in width pixels: the title itself,
    // else fewer characters followed by "...", else a prefix of "x..." with the
    // dots going first; empty when not even one character fits.
    static CString ShortenToFit(const CString& title, int width, const QFontMetrics& metrics);

protected:
    CXTabItem(const CString& title, CXTabCtrl* owner) : m_strTitle(title), m_pOwner(owner) {}

private:
    CString m_strTitle;
    DWORD m_dwData = 0;
    CXTabCtrl* m_pOwner;
    QIcon m_icon;
    int m_nWidth = 0;
    int m_nX = 0;
    CString m_strShown;
};
