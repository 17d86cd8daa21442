#pragma once

#include "platform/base/String.h"

#include <QFont>
#include <QIcon>
#include <QWidget>

class CSwitcherWnd;

// One numbered tab of the switcher strip. A click that starts and ends over
// the tab makes it active and tells the strip; dragging off the tab before
// releasing the button cancels the click. The active tab ignores clicks.
class CSwitcherButton : public QWidget
{
    Q_OBJECT

public:
    enum State
    {
        Normal = 0,
        Pressed = 1,
        Active = 2
    };

    CSwitcherButton(CSwitcherWnd* owner, int index, const CString& label, const QIcon& icon);

    void Press();
    void Release();
    void Refresh() { update(); }

    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    int GetState() const { return m_nState; }
    CString GetText() const { return m_strText; }
    void SetText(const CString& text, const QIcon& icon);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CSwitcherWnd* m_pOwner = nullptr;
    int m_nIndex = -1;
    QIcon m_icon;
    bool m_bCaptured = false;
    int m_nState = Normal;
    CString m_strText;
    QFont m_fontNormal;
    QFont m_fontBold;
};
