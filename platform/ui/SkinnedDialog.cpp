/*
 * Implements the dialog base. EnsureCreated runs OnCreate and OnInitDialog at most once and
 * remembers a refusal, so both CreateModeless and DoModal share one creation. DestroyWindow works
 * once, stopping timers and optionally scheduling deletion. Mouse events go to the drag helper
 * before QDialog.
 */
#include "platform/ui/SkinnedDialog.h"

#include <QMouseEvent>

CSkinnedDialog::CSkinnedDialog(QWidget* parent, bool frameless)
    : QDialog(parent), m_timers([this](UINT id) { OnTimer(id); })
{
    if (frameless)
        setWindowFlag(Qt::FramelessWindowHint, true);
}

CSkinnedDialog::~CSkinnedDialog()
{
    m_timers.KillAll();
}

bool CSkinnedDialog::EnsureCreated()
{
    if (m_created)
        return true;
    if (m_createFailed)
        return false;
    // The refusal is remembered; later calls return false without calling OnCreate again.
    if (OnCreate() < 0) {
        m_createFailed = true;
        return false;
    }
    m_created = true;
    OnInitDialog();
    return true;
}

BOOL CSkinnedDialog::CreateModeless()
{
    if (!EnsureCreated())
        return FALSE;
    // Reset before showing, since an earlier exec leaves the dialog modal.
    setModal(false);
    show();
    return TRUE;
}

int CSkinnedDialog::DoModal()
{
    if (!EnsureCreated())
        return -1;
    return exec();
}

void CSkinnedDialog::EndDialog(int result)
{
    done(result);
}

BOOL CSkinnedDialog::DestroyWindow()
{
    // A second call does nothing, so OnDestroy runs once and deleteLater is not scheduled twice.
    if (m_destroyed)
        return FALSE;
    m_destroyed = true;
    m_timers.KillAll();
    OnDestroy();
    hide();
    if (m_deleteOnDestroy)
        deleteLater();
    return TRUE;
}

void CSkinnedDialog::MoveWindow(int x, int y, int width, int height)
{
    setGeometry(x, y, width, height);
}

CRect CSkinnedDialog::GetWindowRect() const
{
    // The frame of the window manager is only known once the native window exists and has a frame;
    // otherwise the rectangle is the position, or for a child its origin mapped to the screen,
    // plus the size.
    if (isWindow() && testAttribute(Qt::WA_WState_Created) && !(windowFlags() & Qt::FramelessWindowHint))
        return CRect(frameGeometry());
    return CRect(QRect(isWindow() ? pos() : mapToGlobal(QPoint(0, 0)), size()));
}

void CSkinnedDialog::SetWindowRgn(const QRegion& region)
{
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
}

void CSkinnedDialog::SetTopMost(bool topMost)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topMost)
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    // Changing window flags hides a window; bring it back where it was.
    if (shown)
        show();
}

void CSkinnedDialog::mousePressEvent(QMouseEvent* event)
{
    // A press starts a drag only when dragging by the body is on and the helper takes it; any
    // other press goes on to QDialog.
    if (m_dragByBody && m_drag.DragByBody(*event))
        return;
    QDialog::mousePressEvent(event);
}

void CSkinnedDialog::mouseMoveEvent(QMouseEvent* event)
{
    // While a drag runs, moves and the release go to the helper instead of QDialog.
    if (m_drag.Track(*event))
        return;
    QDialog::mouseMoveEvent(event);
}

void CSkinnedDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag.Track(*event))
        return;
    QDialog::mouseReleaseEvent(event);
}
