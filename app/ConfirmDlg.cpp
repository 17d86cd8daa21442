#include "app/ConfirmDlg.h"

#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "services/SkinSettings.h"
#include "services/WindowPlacement.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>

namespace {

// The row pictures, 16 x 16: a receipt (a tick on a note) and the title row.
QIcon RowIcon(int image)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (image == CConfirmDlg::kReceiptImage) {
        painter.setPen(QColor(99, 206, 156));
        painter.setBrush(QColor(181, 239, 206));
        painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        painter.setPen(QPen(QColor(30, 120, 60), 2));
        painter.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 4)}));
    } else {
        painter.setPen(QColor(70, 98, 130));
        painter.setBrush(QColor(217, 229, 252));
        painter.drawRect(QRectF(1.5, 2.5, 13, 11));
        painter.drawLine(QPointF(4, 6), QPointF(12, 6));
        painter.drawLine(QPointF(4, 9), QPointF(10, 9));
    }
    return QIcon(pixmap);
}

} // namespace

CConfirmDlg::CConfirmDlg(CSkinSettings* settings, CWindowPlacement* owner) : m_pOwner(owner)
{
    SetFrameImage(1);
    SetMinSize(150, 50);
    SetFrameColors(0xCEEFB5, 0x9CCE63);
    SetSkinned(settings ? settings->Get3DBorder() : FALSE);
}

CConfirmDlg::~CConfirmDlg() = default;

BOOL CConfirmDlg::Create()
{
    return CreateModeless();
}

int CConfirmDlg::OnCreate()
{
    if (CResizingDlg::OnCreate() != 0)
        return -1;
    SetWindowText(this, LoadString(IDS_CONFIRM_LIST));
    m_pList = new QListWidget(this);
    SetDlgCtrlID(m_pList, IDC_LIST);
    m_pList->setGeometry(10, 10, GetWidth() - 20, GetHeight() - 20);
    // AddItem puts each row in its place; the list's own sorting would
    // order the rows by character codes, "Zed" before "bob".
    m_pList->setSortingEnabled(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setIconSize(QSize(16, 16));
    m_pList->setFocusPolicy(Qt::ClickFocus);
    PaintListWhite(m_pList);
    m_pList->installEventFilter(this);
    return 0;
}

void CConfirmDlg::AddItem(const CString& text, int image)
{
    if (!m_pList)
        return;
    // The two pictures are drawn once and shared by every row. Never
    // destroyed: rows may outlive any owner a cache could have.
    static QIcon* const icons = new QIcon[2]{RowIcon(kReceiptImage), RowIcon(kTitleImage)};
    const QIcon& icon = icons[image == kReceiptImage ? 0 : 1];
    // The row goes straight to its place (after the rows of equal text),
    // found by halving: the list stays sorted without sorting it again, so
    // the ten-thousandth row costs what the first did. Rows sort as people
    // read them: "bob" before "Zed"; texts that differ only in case keep
    // a fixed order among themselves.
    const QString label = ToQString(text);
    const auto before = [](const QString& a, const QString& b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    };
    int low = 0;
    int high = m_pList->count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (before(label, m_pList->item(middle)->text()))
            high = middle;
        else
            low = middle + 1;
    }
    auto* item = new QListWidgetItem(icon, label);
    item->setTextAlignment(Qt::AlignCenter);
    m_pList->insertItem(low, item);
}

void CConfirmDlg::ClearList()
{
    if (m_pList)
        m_pList->clear();
}

int CConfirmDlg::GetItemCount() const
{
    return m_pList ? m_pList->count() : 0;
}

CString CConfirmDlg::GetItemText(int row) const
{
    if (!m_pList || row < 0 || row >= m_pList->count())
        return {};
    return FromQString(m_pList->item(row)->text());
}

void CConfirmDlg::LayoutControls()
{
    if (m_pList)
        m_pList->setGeometry(10, 10, GetWidth() - 20, GetHeight() - 20);
}

void CConfirmDlg::Reposition()
{
    const CRect w = GetWindowRect();
    const int width = w.Width();
    const int height = w.Height();
    if (!m_pOwner) {
        SetFrameRect(CRect(w.left, w.top, w.left + width, w.top + height), FALSE);
        return;
    }
    const CRect o = m_pOwner->GetSendWindowRect();
    auto near = [](int distance) { return distance >= -kDockDistance && distance <= kDockDistance; };
    const bool overlapsVertically = w.bottom >= o.top && w.top <= o.bottom;
    const bool overlapsHorizontally = w.right >= o.left && w.left <= o.right;
    CRect docked;
    if (near(o.left - w.right) && overlapsVertically)
        docked = CRect(o.left - width, w.top, o.left, w.top + height);
    else if (near(w.left - o.right) && overlapsVertically)
        docked = CRect(o.right, w.top, o.right + width, w.top + height);
    else if (near(o.top - w.bottom) && overlapsHorizontally)
        docked = CRect(w.left, o.top - height, w.left + width, o.top);
    else {
        // There is no docking below the send window.
        SetFrameRect(CRect(w.left, w.top, w.left + width, w.top + height), FALSE);
        return;
    }
    SetFrameRect(docked, TRUE);
    MoveWindow(docked);
}

void CConfirmDlg::OnCloseButton()
{
    hide();
    if (m_pOwner)
        m_pOwner->ShowConfirmWindow(FALSE);
}

bool CConfirmDlg::IsSwallowedKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

void CConfirmDlg::keyPressEvent(QKeyEvent* event)
{
    if (IsSwallowedKey(event->key()))
        return;
    CResizingDlg::keyPressEvent(event);
}

bool CConfirmDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::KeyPress &&
        IsSwallowedKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return CResizingDlg::eventFilter(watched, event);
}
