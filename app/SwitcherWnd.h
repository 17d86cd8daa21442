#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/uicore/UserMessageTarget.h"

#include <QIcon>
#include <QWidget>

#include <vector>

class CSwitcherButton;
class QToolButton;

// A tab tells its strip that it was clicked (wParam: the tab).
inline constexpr UINT WM_SWITCHER_CLICKED = WM_USER + 137;
// Leaves the strip without an active tab (returns 1); the next SetActiveButton
// then only presses.
inline constexpr UINT WM_SWITCHER_CLEAR_ACTIVE = WM_USER + 138;

// The strip of numbered tabs below the received message, one per message in
// arrival order. Seven tabs are visible; from the eighth on two small arrows
// at the right end scroll them. A click on a tab sends WM_SELECT_MESSAGE
// (wParam: the tab's 0-based index) to the owner.
class CSwitcherWnd : public QWidget, public CUserMessageTarget
{
    Q_OBJECT

public:
    static constexpr int kButtonWidth = 24;
    static constexpr int kButtonHeight = 19;
    static constexpr int kVisibleButtons = 7;
    static constexpr int kScrollLeftId = 100;
    static constexpr int kScrollRightId = 101;

    CSwitcherWnd(QWidget* parent, CUserMessageTarget* owner);
    ~CSwitcherWnd() override;

    BOOL AddButton(const CString& label, const QIcon& icon = QIcon());
    BOOL RemoveButton(int index);
    // Presses tab index and releases the one active before; an index outside
    // the tabs changes nothing.
    BOOL SetActiveButton(int index);
    BOOL SetButtonText(int index, const CString& text, const QIcon& icon = QIcon());
    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
    CSwitcherButton* GetButton(int index) const;
    int GetActiveButton() const { return m_nActive; }
    // x of tab 0: 0, or a negative multiple of the tab width when scrolled.
    int GetOffset() const { return m_nOffset; }
    bool HasScrollButtons() const { return m_pScrollLeft != nullptr; }
    QToolButton* GetScrollLeft() const { return m_pScrollLeft; }
    QToolButton* GetScrollRight() const { return m_pScrollRight; }

    // The arrows: back and forward by one slot.
    void OnScrollLeft();
    void OnScrollRight();
    // A tab was clicked (from the tab itself).
    void OnButtonClicked(CSwitcherButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ScrollForward(int steps);
    void ScrollBack(int steps);
    void LayoutButtons();
    void CreateScrollButtons();
    void DestroyScrollButtons();

    QToolButton* m_pScrollLeft = nullptr;
    QToolButton* m_pScrollRight = nullptr;
    int m_nNextX = 0;
    int m_nButtonWidth = kButtonWidth;
    int m_nOffset = 0;
    int m_nActive = -1;
    std::vector<CSwitcherButton*> m_buttons;
    std::vector<CSwitcherButton*> m_shown; // the tabs the last layout showed
    CUserMessageTarget* m_pOwner = nullptr;
};
