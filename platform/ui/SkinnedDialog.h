#pragma once

#include "platform/base/MessageBox.h"
#include "platform/base/Types.h"
#include "platform/ui/Rect.h"
#include "platform/ui/WindowDrag.h"
#include "platform/ui/WindowTimers.h"
#include "platform/uicore/UserMessageTarget.h"

#include <QDialog>
#include <QRegion>

// The base of the program's own windows: a dialog that builds its controls
// in OnCreate and fills them in OnInitDialog (both run once, on the first
// CreateModeless or DoModal), places itself at absolute screen positions,
// may be shaped by a region and drawn without the system frame, keeps
// numbered timers and receives user messages. Having no caption, it can be
// dragged by its body: a window that has no other use for a press on it says
// so with SetDragByBody(true); one that has calls StartDrag from its own
// mousePressEvent where a press should move it.
//
// A modeless window that owns itself calls SetDeleteOnDestroy(true): after
// DestroyWindow the object deletes itself from the event loop, so whoever
// held a pointer to it (a QPointer) sees it go.
class CSkinnedDialog : public QDialog, public CUserMessageTarget
{
    Q_OBJECT

public:
    explicit CSkinnedDialog(QWidget* parent = nullptr, bool frameless = true);
    ~CSkinnedDialog() override;

    // Runs creation and initialisation once and shows the window. FALSE when
    // OnCreate refused.
    BOOL CreateModeless();
    // Runs creation and initialisation once and the window modally; returns the
    // value given to EndDialog, or -1 when OnCreate refused.
    int DoModal();
    // Ends a modal run with result; a modeless window is hidden.
    void EndDialog(int result);
    // Calls OnDestroy, hides the window and, when it owns itself, deletes the
    // object once control returns to the event loop. FALSE when already destroyed.
    BOOL DestroyWindow();
    void SetDeleteOnDestroy(bool deleteOnDestroy) { m_deleteOnDestroy = deleteOnDestroy; }
    // Created and not yet destroyed.
    bool IsWindow() const { return m_created && !m_destroyed; }

    // Screen coordinates for a top-level window, parent coordinates for a child.
    void MoveWindow(int x, int y, int width, int height);
    void MoveWindow(const CRect& rect) { MoveWindow(rect.left, rect.top, rect.Width(), rect.Height()); }
    // The window's rectangle on the screen.
    CRect GetWindowRect() const;
    CRect GetClientRect() const { return CRect(0, 0, width(), height()); }
    // Shapes the window; an empty region removes the shape.
    void SetWindowRgn(const QRegion& region);
    void SetTopMost(bool topMost);

    UINT SetTimer(UINT id, UINT elapseMs) { return m_timers.SetTimer(id, elapseMs); }
    BOOL KillTimer(UINT id) { return m_timers.KillTimer(id); }
    bool IsTimerRunning(UINT id) const { return m_timers.IsTimerRunning(id); }

    // Enter, Escape and the window manager's close box come through here.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    // Build the controls: 0 to go on, -1 to refuse creation.
    virtual int OnCreate() { return 0; }
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnTimer(UINT id) { (void)id; }
    // Called by DestroyWindow while the window still exists.
    virtual void OnDestroy() {}
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    // Moves the window with the pointer from this press until the left
    // button is released (see CWindowDrag).
    void StartDrag(const QMouseEvent& press) { m_drag.Start(press); }
    bool IsDragging() const { return m_drag.IsDragging(); }
    // Every left press that reaches the window itself starts a drag.
    void SetDragByBody(bool dragByBody) { m_dragByBody = dragByBody; }

    // They run the drag; a window that overrides them calls them.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool EnsureCreated();

    CWindowTimers m_timers;
    CWindowDrag m_drag{this};
    bool m_dragByBody = false;
    bool m_created = false;
    bool m_createFailed = false;
    bool m_destroyed = false;
    bool m_deleteOnDestroy = false;
};
