/*
 * A borderless, resizable skinned dialog. OnCreate loads the frame pictures, places the window and
 * builds the close button. OnInitDialog enables painting and layout. Mouse handlers split presses
 * into a move, left to the base class, or a resize from a grip, snapped to the grid. Every size
 * change runs UpdateFrame, which reshapes the window, calls the derived LayoutControls and
 * repaints. Derived classes record the position in Reposition.
 */
#include "controls/ResizingDlg.h"

#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The pictures by piece, in the order of CResizingDlg::Piece.
const char* const kPieceNames[] = {
    "Resizing_U.img",  "Resizing_B.img",  "Resizing_L.img",  "Resizing_R.img",
    "Resizing_LU.img", "Resizing_RU.img", "Resizing_LB.img", "Resizing_RB.img",
};

constexpr int kCorner = CResizingDlg::kFrameDepth;
constexpr int kTile = CResizingDlg::kGrid;
constexpr int kCloseSize = 10;
constexpr int kRoundCorner = 15;

} // namespace

CResizingDlg::CResizingDlg(QWidget* parent) : CSkinnedDialog(parent, true)
{
    // Moves arrive with no button pressed, so the cursor can change over the grips.
    setMouseTracking(true);
}

CResizingDlg::~CResizingDlg() = default;

void CResizingDlg::SetMinSize(int cx, int cy)
{
    m_nMinWidth = cx;
    m_nMinHeight = cy;
}

void CResizingDlg::SetFrameColors(COLORREF frame, COLORREF second)
{
    m_clrFrame = frame;
    m_clrSecondFrame = second;
}

void CResizingDlg::SetFrameRect(const CRect& rect, BOOL docked)
{
    m_nLeft = rect.left;
    m_nTop = rect.top;
    m_nWidth = rect.Width();
    m_nHeight = rect.Height();
    m_bDocked = docked;
}

void CResizingDlg::SetPanel(int left, int top, int right, int bottom, COLORREF colour, BOOL flag)
{
    m_rcPanel = CRect(left, top, right, bottom);
    m_clrPanel = colour;
    m_bPanel = flag;
}

int CResizingDlg::OnCreate()
{
    // Loaded by bare name, so from the current directory.
    for (int piece = 0; piece < PieceCount; ++piece)
        m_frameImages[piece] = std::make_unique<CDib>(CString(kPieceNames[piece]));
    // Placed at the rectangle recorded by SetFrameRect.
    MoveWindow(m_nLeft, m_nTop, m_nWidth, m_nHeight);

    m_pCloseButton = new CNewButton("Close", this);
    SetDlgCtrlID(m_pCloseButton, kCloseButtonId);
    m_pCloseButton->setGeometry(m_nWidth - 25, 0, kCloseSize, kCloseSize);
    m_pCloseButton->SetSkin(GetProgramDirectory() + "/", "Resizing_CloseU.img", "Resizing_CloseD.img",
                            "Resizing_CloseD.img", "", kCloseSize, kCloseSize, m_nFrameImage, -1, -1, -1);
    m_pCloseButton->setFocusPolicy(Qt::NoFocus);
    connect(m_pCloseButton, &QPushButton::clicked, this, [this] { OnCloseButton(); });
    return 0;
}

BOOL CResizingDlg::OnInitDialog()
{
    m_bInitialized = TRUE;
    UpdateFrame();
    return TRUE;
}

void CResizingDlg::UpdateFrame()
{
    // The round-cornered shape is rebuilt from the current size, since the old region would clip a
    // larger window.
    SetWindowRgn(CreateRoundRectRgn(0, 0, m_nWidth, m_nHeight, kRoundCorner, kRoundCorner));
    LayoutControls();
    update();
}

void CResizingDlg::DrawPiece(QPainter& painter, Piece piece, int x, int y, int w, int h)
{
    const CDib* picture = m_frameImages[piece].get();
    // Filled with the frame colour when the picture is missing or lacks the cell.
    if (!picture || !picture->DrawFrame(x, y, m_nFrameImage, w, h, painter))
        FillSolidRect(painter, CRect(x, y, x + w, y + h), m_clrFrame);
}

void CResizingDlg::DrawFrame(QPainter& painter)
{
    const int w = m_nWidth;
    const int h = m_nHeight;
    if (m_clrPanel)
        FillSolidRect(painter, m_rcPanel, *m_clrPanel);
    if (!m_bSkinned) {
        FillSolidRect(painter, CRect(0, 0, w, kCorner), m_clrFrame);
        FillSolidRect(painter, CRect(0, h - kCorner, w, h), m_clrFrame);
        FillSolidRect(painter, CRect(0, kCorner, kCorner, h - kCorner), m_clrFrame);
        FillSolidRect(painter, CRect(w - kCorner, kCorner, w, h - kCorner), m_clrFrame);
        return;
    }
    DrawPiece(painter, LeftTop, 0, 0, kCorner, kCorner);
    DrawPiece(painter, RightTop, w - kCorner, 0, kCorner, kCorner);
    DrawPiece(painter, LeftBottom, 0, h - kCorner, kCorner, kCorner);
    DrawPiece(painter, RightBottom, w - kCorner, h - kCorner, kCorner, kCorner);
    // Tiles run up to the far corner; a size off the 5-pixel grid cuts the
    // last tile short rather than leaving a gap.
    painter.save();
    // Example: width 203 draws top tiles at 10, 15, ..., 190; the last would reach 195 but is
    // clipped at 193.
    painter.setClipRect(QRect(kCorner, 0, std::max(0, w - 2 * kCorner), h));
    for (int x = kCorner; x < w - kCorner; x += kTile) {
        DrawPiece(painter, Top, x, 0, kTile, kCorner);
        DrawPiece(painter, Bottom, x, h - kCorner, kTile, kCorner);
    }
    painter.setClipRect(QRect(0, kCorner, w, std::max(0, h - 2 * kCorner)));
    for (int y = kCorner; y < h - kCorner; y += kTile) {
        DrawPiece(painter, Left, 0, y, kCorner, kTile);
        DrawPiece(painter, Right, w - kCorner, y, kCorner, kTile);
    }
    painter.restore();
}

void CResizingDlg::paintEvent(QPaintEvent*)
{
    // Nothing is painted before OnInitDialog, when the size and pictures may not be set yet.
    if (!m_bInitialized)
        return;
    QPainter painter(this);
    DrawFrame(painter);
}

void CResizingDlg::resizeEvent(QResizeEvent* event)
{
    CSkinnedDialog::resizeEvent(event);
    if (!m_bInitialized)
        return;
    // The recorded size follows the real size, so GetFrameRect and LayoutControls see it.
    m_nWidth = width();
    m_nHeight = height();
    if (m_pCloseButton)
        m_pCloseButton->move(m_nWidth - 25, 0);
    UpdateFrame();
}

CResizingDlg::Zone CResizingDlg::HitTest(const QPoint& p) const
{
    const int w = width();
    const int h = height();
    // Example, 200 x 100: (195, 95) is the corner; (100, 97) is the bottom edge, within its last 5
    // rows; (100, 92) is body; (197, 50) is the right edge. The corner grip is 10 pixels, the
    // edges 5.
    if (p.x() >= w - kCorner && p.y() >= h - kCorner)
        return Zone::BottomRight;
    if (p.y() >= h - kTile && p.x() < w - kCorner)
        return Zone::Bottom;
    if (p.x() >= w - kTile && p.y() < h - kCorner)
        return Zone::Right;
    return Zone::Body;
}

int CResizingDlg::Snap(int size, int minimum)
{
    // Rounds down to a multiple of 5, negatives included. Example: 123 gives 120; -7 gives -10
    // before the minimum is applied.
    const int snapped = size - ((size % kGrid) + kGrid) % kGrid;
    return std::max(snapped, minimum);
}

void CResizingDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CSkinnedDialog::mousePressEvent(event);
        return;
    }
    m_dragZone = HitTest(event->position().toPoint());
    if (m_dragZone == Zone::Body) {
        StartDrag(*event);
    } else {
        m_bResizing = TRUE;
        m_pressGlobal = event->globalPosition().toPoint();
        // Sizes are measured from the press, not from the last move, so snapping does not gather
        // rounding.
        m_pressSize = size();
    }
    event->accept();
}

void CResizingDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (IsDragging()) {
        CSkinnedDialog::mouseMoveEvent(event);
        return;
    }
    if (m_bResizing) {
        const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
        int cx = m_pressSize.width();
        int cy = m_pressSize.height();
        if (m_dragZone != Zone::Bottom)
            cx += delta.x();
        if (m_dragZone != Zone::Right)
            cy += delta.y();
        // Whichever grip is dragged, both sides end on the grid and at least
        // at the minimum, also the side the grip does not move.
        resize(Snap(cx, m_nMinWidth), Snap(cy, m_nMinHeight));
        event->accept();
        return;
    }
    switch (HitTest(event->position().toPoint())) {
    case Zone::Right:
        setCursor(Qt::SizeHorCursor);
        break;
    case Zone::Bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case Zone::BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case Zone::Body:
        unsetCursor();
        // Runs on every move over the body with the button up.
        Reposition();
        break;
    }
    event->accept();
}

void CResizingDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !(m_bResizing || IsDragging())) {
        CSkinnedDialog::mouseReleaseEvent(event);
        return;
    }
    // Ends a move (in the base) or a resize, then records where the window stands.
    CSkinnedDialog::mouseReleaseEvent(event);
    m_bResizing = FALSE;
    // The resize flag is cleared before Reposition records the new place and size.
    Reposition();
    event->accept();
}
