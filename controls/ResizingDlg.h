#pragma once

#include "controls/Dib.h"
#include "controls/NewButton.h"

#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/ui/Rect.h"
#include "platform/ui/SkinnedDialog.h"

#include <array>
#include <memory>
#include <optional>

class QPainter;

// The base of the borderless, skinned, resizable windows (buddy, confirm
// list, chat room, room list, private chat): a 10-pixel frame drawn from
// eight small pictures or in a plain colour, round corners, a small close
// button in the top band, dragging by the body, and resizing by the right
// edge, the bottom edge and the bottom-right corner only, in steps of 5
// pixels and never below a minimum size.
//
// Frame pictures are strips of cells: corners 10 x 10, top and bottom tiles
// 5 x 10, left and right tiles 10 x 5; SetFrameImage picks the cell. They are
// read by bare name from the current directory (the program directory).
class CResizingDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int kCloseButtonId = 246;
    static constexpr int kFrameDepth = 10;
    static constexpr int kGrid = 5;

    explicit CResizingDlg(QWidget* parent = nullptr);
    ~CResizingDlg() override;

    // Setters for the derived constructor, before the window exists.
    void SetMinSize(int cx, int cy);
    void SetFrameImage(int index) { m_nFrameImage = index; }
    BOOL IsSkinned() const { return m_bSkinned; }
    // Whether the frame is drawn from the skin's pieces (the 3D border) or in
    // the plain frame colour; a window that stands is redrawn at once.
    void SetSkinned(BOOL skinned)
    {
        m_bSkinned = skinned;
        update();
    }
    void SetFrameColors(COLORREF frame, COLORREF second);

    // Before creation: where the window first appears. Afterwards only the
    // record is updated; the window is not moved.
    void SetFrameRect(const CRect& rect, BOOL docked);
    CRect GetFrameRect() const { return CRect(m_nLeft, m_nTop, m_nLeft + m_nWidth, m_nTop + m_nHeight); }
    BOOL IsDocked() const { return m_bDocked; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    // The inner area (client coordinates) filled with colour; flag is kept
    // and not drawn.
    void SetPanel(int left, int top, int right, int bottom, COLORREF colour, BOOL flag);

    // Re-applies the shape, the layout of the controls and the frame.
    void UpdateFrame();
    // Paints the panel and the frame.
    void DrawFrame(QPainter& painter);

    CNewButton* GetCloseButton() const { return m_pCloseButton; }

protected:
    // Record where the window stands now (normally: SetFrameRect with the
    // window rectangle). Called whenever the pointer is over the body with
    // the button up, and when a drag ends.
    virtual void Reposition() = 0;
    // Place the controls for GetWidth() x GetHeight() and set the panel.
    virtual void LayoutControls() = 0;
    // What the close button does.
    virtual void OnCloseButton() = 0;

    int OnCreate() override;
    BOOL OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Zone
    {
        Body,
        Right,
        Bottom,
        BottomRight
    };
    enum Piece
    {
        Top,
        Bottom,
        Left,
        Right,
        LeftTop,
        RightTop,
        LeftBottom,
        RightBottom,
        PieceCount
    };

    Zone HitTest(const QPoint& client) const;
    // A piece's cell at (x, y); its area in the frame colour when the picture
    // is missing or has no such cell.
    void DrawPiece(QPainter& painter, Piece piece, int x, int y, int w, int h);
    // The width or height a drag asks for, on the grid and at least the minimum.
    static int Snap(int size, int minimum);

    int m_nFrameImage = 0;
    BOOL m_bPanel = FALSE;
    BOOL m_bInitialized = FALSE;
    std::optional<COLORREF> m_clrPanel;
    COLORREF m_clrFrame = 0x7F7F7F;
    COLORREF m_clrSecondFrame = 0;
    CNewButton* m_pCloseButton = nullptr;
    CRect m_rcPanel;
    std::array<std::unique_ptr<CDib>, PieceCount> m_frameImages;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nMinWidth = 0;
    int m_nMinHeight = 0;
    int m_nLeft = 0;
    int m_nTop = 0;
    BOOL m_bDocked = FALSE;
    BOOL m_bSkinned = FALSE;

    // The resize in progress (a move is the base's drag): the grip, and where
    // the press was and the size then.
    BOOL m_bResizing = FALSE;
    Zone m_dragZone = Zone::Body;
    QPoint m_pressGlobal;
    QSize m_pressSize;
};
