#pragma once

#include "controls/XTabItem.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/ui/Point.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Size.h"

#include <QFont>
#include <QIcon>
#include <QWidget>

#include <memory>
#include <vector>

class QPainter;

// Notification codes a tab control sends its parent.
inline constexpr int NM_CLICK = -2;
inline constexpr int TCN_KEYDOWN = -550;
inline constexpr int TCN_SELCHANGE = -551;
inline constexpr int TCN_SELCHANGING = -552;

// A tab strip that draws its own tabs (title shortened with "...", optional
// icon, 3-D frame) along the top or the bottom edge, with the page area
// framed below or above them. It keeps its own list of tabs, selects by
// mouse and by keyboard, and tells its parent through Notify:
// TCN_SELCHANGING and TCN_SELCHANGE around a change of selection, NM_CLICK
// after a click on a tab, TCN_KEYDOWN when a key of its keyboard interface
// was used.
//
// Keys, when the control has the focus and holds at least one tab: Left and
// Ctrl+Shift+Tab the previous tab (from the first: the last), Right and
// Ctrl+Tab the next (from the last: the first), Home the first, End the
// last, Down and Ctrl+Up into the first visible control of the control,
// Tab into the first tab stop of the page shown (a child of the control), or
// to the parent's next tab stop when it has none, Shift+Tab to the parent's
// previous tab stop (round to the page's last when the parent has no other):
// Tab and Shift+Tab walk the strip, the page and the parent in a circle.
class CXTabCtrl : public QWidget
{
    Q_OBJECT

public:
    // Style bits: tabs along the top edge or along the bottom edge.
    static constexpr DWORD kTabsTop = 0x1;
    static constexpr DWORD kTabsBottom = 0x2;
    static constexpr int kTabMargin = 3;

    // Commands of the keyboard interface.
    static constexpr UINT ID_TAB_FOCUS_CHILD = 32807;
    static constexpr UINT ID_TAB_LAST = 32808;
    static constexpr UINT ID_TAB_FIRST = 32809;
    static constexpr UINT ID_TAB_PREVIOUS = 32810;
    static constexpr UINT ID_TAB_NEXT = 32811;
    static constexpr UINT ID_TAB_NEXT_STOP = 32812;
    static constexpr UINT ID_TAB_CTRL_NEXT = 32813;
    static constexpr UINT ID_TAB_PREVIOUS_STOP = 32814;
    static constexpr UINT ID_TAB_CTRL_PREVIOUS = 32815;
    static constexpr UINT ID_TAB_CTRL_FOCUS_CHILD = 32816;

    explicit CXTabCtrl(QWidget* parent = nullptr);
    ~CXTabCtrl() override;

    // Makes the control a child of parent at rect with the control id; a style
    // with neither tab bit set means tabs along the top. Only the two tab bits
    // are kept.
    virtual BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id);

    virtual CXTabItem* GetTab(int index) const;
    // 22 with tabs along the top, else 24.
    virtual int GetTabHeight() const;
    virtual DWORD GetStyle() const { return m_dwStyle; }
    virtual int GetCurSel() const { return m_nCurSel; }
    virtual int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    // (width of tab index, tab height); for an invalid index the sum of all widths.
    virtual CSize GetTabSize(int index) const;
    // FALSE for an invalid index. The selection never stays on a removed tab:
    // removing a tab before the current one keeps the same tab current, and
    // removing the current tab selects the tab now at its place (or the new
    // last tab), or none when the strip is empty.
    virtual BOOL DeleteTab(int index);
    // The new tab's index, -1 when it cannot be added.
    virtual int AddTab(const CString& title, DWORD data = 0, const QIcon& icon = QIcon());
    // The page area: the client rectangle less 2 pixels on every side and the tab row.
    virtual CRect GetPageRect() const;
    // Index of the first tab under point, -1 when none.
    virtual int HitTest(CPoint point) const;

    // Makes index current (nothing when it is invalid or already current),
    // with TCN_SELCHANGING before and TCN_SELCHANGE after.
    void SelectTab(int index);
    // Runs one command of the keyboard interface.
    void OnCommand(UINT command);
    UINT GetControlId() const { return m_nID; }
    const QFont& GetTabFont() const { return m_font; }

signals:
    // A notification to the parent: this control's id and the code.
    void Notify(UINT id, int code);

protected:
    virtual void OnSelectTab(int oldIndex, int newIndex);
    virtual void RecalcTabPositions(int total, int available);
    virtual void BeginDraw(QPainter& painter);
    virtual void EndDraw(QPainter& painter);
    virtual void RecalcLayout();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

    // Sets the current index without notifications or page changes, for
    // classes that keep other lists in step with the tabs.
    void SetCurSelQuietly(int index) { m_nCurSel = index; }

private:
    void SendNotify(int code);
    // The command of a key of the keyboard interface, 0 when it has none.
    static UINT TranslateKey(int key, Qt::KeyboardModifiers modifiers);
    void FocusFirstChild();
    void FocusNextTabStop(bool forward);

    std::vector<std::unique_ptr<CXTabItem>> m_tabs;
    DWORD m_dwStyle = kTabsTop;
    int m_nCurSel = -1;
    UINT m_nID = 0;
    QFont m_font;
};
