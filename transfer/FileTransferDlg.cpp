/*
 * Builds the recipient review window: a two-column list of names and addresses, a hint label laid
 * over the list's body, and a centred "Ok" that accepts the dialog. The list's top-level rows are
 * kept in step with two string lists, m_names and m_addresses, so one index means the same
 * recipient in all three. AddRecipient appends to all three and RemoveRecipient removes the same
 * index from all three. Each change ends in ShowNoneAccepted, so the hint shows exactly while no
 * address is listed.
 */
#include "transfer/FileTransferDlg.h"

#include "controls/FitColumns.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

namespace {

// The window has a fixed size: the list is kWidth - 20 = 240 wide, and "Ok" sits at x = (260 - 60)
// / 2 = 100.
constexpr int kWidth = 260;
constexpr int kHeight = 230;

// The 16 x 16 picture of a recipient row: a person, head and shoulders.
QIcon PersonIcon()
{
    QPixmap picture(16, 16);
    // A transparent fill lets the list's white show around the figure.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 70, 130), 1));
    painter.setBrush(QColor(110, 150, 215));
    // The head is centred at x = 8, and the shoulders arch from x = 2.5 to 13.5 along the bottom
    // row.
    painter.drawEllipse(QRectF(5, 1.5, 6, 6));
    QPainterPath shoulders;
    shoulders.moveTo(2.5, 15);
    shoulders.cubicTo(2.5, 9, 13.5, 9, 13.5, 15);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    return QIcon(picture);
}

} // namespace

CFileTransferDlg::CFileTransferDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQString(LoadString(IDS_FILE_TRANSFER)));
    setFixedSize(kWidth, kHeight);
    PaintWindowWhite(this);

    auto* label = new QLabel(ToQString(LoadString(IDS_RECIPIENTS)), this);
    SetDlgCtrlID(label, IDC_LABEL);
    label->setGeometry(10, 8, 240, 16);

    m_pList = new QTreeWidget(this);
    SetDlgCtrlID(m_pList, IDC_LIST);
    m_pList->setGeometry(10, 26, kWidth - 20, 156);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("IP address")});
    m_pList->header()->setSectionsClickable(false);
    m_pList->setRootIsDecorated(false);
    m_pList->setIconSize(QSize(16, 16));
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The addresses shown whole, the names the rest.
    KeepColumnsFitted(m_pList, 0);
    m_pList->setFrameShape(QFrame::Box);
    PaintListWhite(m_pList);

    // A recipient that denies messages takes no offer and never answers, so
    // an empty list may stay empty: the window says so rather than wait mute.
    // It stands in the list's body, under its header.
    m_pNoneAccepted = new QLabel(ToQString(LoadString(IDS_NONE_ACCEPTED)), this);
    SetDlgCtrlID(m_pNoneAccepted, IDC_NONE_ACCEPTED);
    m_pNoneAccepted->setWordWrap(true);
    m_pNoneAccepted->setAlignment(Qt::AlignCenter);
    m_pNoneAccepted->setGeometry(24, 56, kWidth - 48, 112);
    // Keeps the hint above the list among the dialog's children, so the list's body never covers
    // it.
    m_pNoneAccepted->raise();
    // The list starts empty, so the hint starts shown.
    ShowNoneAccepted();

    // Centred under the list.
    CNewButton* ok = CNewButton::CreateLargeDialogButton(this, IDOK, "Ok", 0, (kWidth - 60) / 2, 194);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CFileTransferDlg::AddRecipient(const CString& name, const CString& address)
{
    // Duplicates are found by address alone: a second call for a listed address with another name
    // changes nothing.
    if (m_addresses.Find(address) >= 0)
        return;
    // An item made with the tree as parent becomes its last top-level row, the same position
    // AddTail gives below.
    auto* row = new QTreeWidgetItem(m_pList);
    row->setIcon(0, PersonIcon());
    row->setText(0, ToQString(name));
    row->setText(1, ToQString(address));
    m_names.AddTail(name);
    m_addresses.AddTail(address);
    ShowNoneAccepted();
}

void CFileTransferDlg::RemoveRecipient(const CString& address)
{
    const int index = m_addresses.Find(address);
    if (index < 0)
        return;
    // The index from m_addresses removes the name and the list row too; this relies on all three
    // keeping one order.
    m_addresses.RemoveAt(index);
    m_names.RemoveAt(index);
    // takeTopLevelItem only detaches the row, so it is deleted here.
    delete m_pList->takeTopLevelItem(index);
    ShowNoneAccepted();
}

void CFileTransferDlg::ShowNoneAccepted()
{
    m_pNoneAccepted->setVisible(m_addresses.IsEmpty());
}

CString CFileTransferDlg::GetName(int i) const
{
    // i counts rows from 0 in the order they were added, less any removed.
    return m_names.GetAt(i);
}

CString CFileTransferDlg::GetAddress(int i) const
{
    return m_addresses.GetAt(i);
}

bool CFileTransferDlg::event(QEvent* event)
{
    // Dragged by its body, as by a caption.
    return m_drag.DragByBody(*event) || QDialog::event(event);
}
