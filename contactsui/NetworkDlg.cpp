#include "contactsui/NetworkDlg.h"

#include "controls/NewButton.h"
#include "controls/TreeCtrlEx.h"
#include "controls/WhitePalette.h"
#include "platform/mailslot/LanInfo.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScreenPlace.h"
#include "services/MessageDraft.h"
#include "services/SkinFile.h"
#include "services/SkinSettings.h"
#include "services/WindowPlacement.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

// Beside the tree's own roles.
constexpr int kAskedRole = Qt::UserRole + 10;
// The item pictures: a workgroup, then a computer.
constexpr int kWorkgroupImage = 0;
constexpr int kComputerImage = 1;
// The tree fills (15, 15)-(235, 255); the buttons stand below it.
constexpr QRect kTreeRect(15, 15, 220, 240);
constexpr QRect kOkRect(31, 264, 70, 30);
constexpr QRect kCancelRect(123, 264, 70, 30);

QPixmap ItemImages()
{
    QPixmap strip(32, 16);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    const QStyle::StandardPixmap icons[] = {QStyle::SP_DriveNetIcon, QStyle::SP_ComputerIcon};
    for (int i = 0; i < 2; ++i)
        painter.drawPixmap(i * 16, 0, QApplication::style()->standardIcon(icons[i]).pixmap(16, 16));
    return strip;
}

} // namespace

CNetworkDlg::CNetworkDlg(CMessageDraft& services, CSkinSettings& settings, CWindowPlacement& placement,
                         QWidget* parent, std::unique_ptr<CLanInfo> lanInfo)
    : CSkinnedDialog(parent), m_services(services), m_settings(settings), m_placement(placement),
      m_browser(std::move(lanInfo), kAskedRole)
{
}

CNetworkDlg::~CNetworkDlg() = default;

int CNetworkDlg::OnCreate()
{
    // The window has no caption: it is dragged by its body.
    SetDragByBody(true);
    const CString skin = m_settings.GetSkin().GetSkinDirectory();
    m_background = CDib(skin + "Network.bmp");
    m_buttons = CDib(skin + "NetworkButton.bmp");
    const QSize size = m_background.IsLoaded() ? QSize(m_background.GetSize().cx, m_background.GetSize().cy)
                                               : QSize(kDefaultWidth, kDefaultHeight);
    // Beside the send window, moved in as far as the screen needs: from a
    // send window near its bottom the window would be off it.
    const CRect send = m_placement.GetSendWindowRect();
    setFixedSize(size);
    MoveOnScreen(this, QPoint(send.left + 250, send.top + 200));

    m_pTree = new CTreeCtrlEx(this);
    SetDlgCtrlID(m_pTree, IDC_TREE);
    m_pTree->setGeometry(kTreeRect);
    m_pTree->setFrameShape(QFrame::NoFrame);
    m_pTree->setDragEnabled(false);
    // Plain drawn check boxes for the states, the two pictures beside them.
    m_pTree->SetImageList(ItemImages(), 16);
    PaintListWhite(m_pTree);

    struct Button
    {
        CNewButton*& button;
        int id;
        const char* caption;
        QRect place;
        int up;
        int down;
    };
    const Button buttons[] = {{m_pOk, IDOK, "Ok", kOkRect, 0, 1},
                              {m_pCancel, IDCANCEL, "Cancel", kCancelRect, 2, 3}};
    for (const Button& b : buttons) {
        b.button = new CNewButton(b.caption, this);
        SetDlgCtrlID(b.button, b.id);
        b.button->setGeometry(b.place);
        b.button->setAutoDefault(false);
        b.button->SetImages(&m_buttons, &m_buttons, &m_buttons, &m_buttons, b.place.width(), b.place.height(),
                            b.up, b.down, -1, b.up);
    }
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // A workgroup is asked for its computers when it is first opened (a
    // double click or its arrow).
    m_browser.Attach(
        this, m_pTree, [this](QTreeWidgetItem* item) { ExpandWorkgroup(item); }, nullptr);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current)
            m_services.ShowRecipientText(FromQString(current->text(0)));
    });
    return 0;
}

BOOL CNetworkDlg::OnInitDialog()
{
    m_browser.ListWorkgroups([this](const CString& name, QTreeWidgetItem*) {
        return m_pTree->InsertItem(name, nullptr, kWorkgroupImage);
    });
    return TRUE;
}

void CNetworkDlg::ExpandWorkgroup(QTreeWidgetItem* workgroup)
{
    if (!workgroup)
        return;
    // A workgroup checked by the time its computers arrive keeps its check:
    // they come checked too, and it still names the whole workgroup.
    m_browser.OpenWorkgroup(workgroup, [this](const CString& name, QTreeWidgetItem* parent) {
        const bool checked = m_pTree->IsChecked(parent);
        QTreeWidgetItem* item = m_pTree->InsertItem(name, parent, kComputerImage);
        m_pTree->SetCheckState(item, checked ? 2 : 1);
        return item;
    });
}

void CNetworkDlg::GetCheckedItems(const QTreeWidget& tree, CStringList& list)
{
    list.RemoveAll();
    if (const auto* checks = qobject_cast<const CTreeCtrlEx*>(&tree))
        checks->GetCheckedItems(list);
}

void CNetworkDlg::OnOK()
{
    CStringList checked;
    GetCheckedItems(*m_pTree, checked);
    m_services.SetNetworkRecipients(checked);
    EndDialog(IDOK);
}

void CNetworkDlg::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    if (!m_background.Draw(painter, 0, 0))
        painter.fillRect(rect(), Qt::white);
    // The tree's bottom and right edges.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(15, 255, 235, 255);
    painter.drawLine(235, 15, 235, 255);
}
