#include "transfer/FileTransferDlg.h"

#include "platform/base/MessageBox.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/StringTable.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QWindow>

namespace {

constexpr UINT IDS_FILE_TRANSFER = 1252;
constexpr UINT IDS_RECIPIENTS = 1253;

} // namespace

CFileTransferDlg::CFileTransferDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQString(LoadString(IDS_FILE_TRANSFER)));
    setFixedSize(260, 230);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    auto* label = new QLabel(ToQString(LoadString(IDS_RECIPIENTS)), this);
    SetDlgCtrlID(label, IDC_LABEL);
    label->setGeometry(8, 6, 240, 16);

    m_pList = new QTreeWidget(this);
    SetDlgCtrlID(m_pList, IDC_LIST);
    m_pList->setGeometry(8, 24, 244, 160);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("IP address")});
    m_pList->setColumnWidth(0, 125);
    m_pList->setColumnWidth(1, 110);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    SetDlgCtrlID(ok, IDOK);
    ok->setGeometry((260 - 60) / 2, 195, 60, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CFileTransferDlg::AddRecipient(const CString& name, const CString& address)
{
    if (m_addresses.Find(address) >= 0)
        return;
    auto* row = new QTreeWidgetItem(m_pList);
    row->setText(0, ToQString(name));
    row->setText(1, ToQString(address));
    m_names.AddTail(name);
    m_addresses.AddTail(address);
}

void CFileTransferDlg::RemoveRecipient(const CString& address)
{
    const int index = m_addresses.Find(address);
    if (index < 0)
        return;
    m_addresses.RemoveAt(index);
    m_names.RemoveAt(index);
    delete m_pList->takeTopLevelItem(index);
}

CString CFileTransferDlg::GetName(int i) const
{
    return m_names.GetAt(i);
}

CString CFileTransferDlg::GetAddress(int i) const
{
    return m_addresses.GetAt(i);
}

bool CFileTransferDlg::event(QEvent* event)
{
    // Dragged by its client area, as by a caption.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && windowHandle()) {
            windowHandle()->startSystemMove();
            return true;
        }
    }
    return QDialog::event(event);
}
