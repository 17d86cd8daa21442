#include "app/ChangeSkin.h"

#include "app/PickingList.h"
#include "appcore/WspSettings.h"
#include "controls/HyperLink.h"
#include "controls/NewButton.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScreenPlace.h"
#include "platform/uicore/StringTable.h"
#include "services/SkinFile.h"
#include "services/SkinSettings.h"
#include "services/WindowPlacement.h"

#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>

namespace {

// The list, as left, top, right, bottom.
constexpr CRect kListRect{10, 10, 285, 260};

} // namespace

CChangeSkin::CChangeSkin(CSkinSettings& owner, CWindowPlacement& placement, QWidget* parent)
    : CSkinnedDialog(parent, false), m_owner(owner), m_placement(placement)
{
}

CChangeSkin::~CChangeSkin() = default;

int CChangeSkin::OnCreate()
{
    const CRect owner = m_placement.GetSendWindowRect();
    setFixedSize(kWidth, kHeight);
    MoveOnScreen(this, QPoint(owner.left + 300, owner.top + 120));

    m_pList = CreatePickingList(this, IDC_LIST, kListRect.ToQRect());
    m_pList->setSortingEnabled(true);

    // The caption's cell in the button strips comes before the place.
    m_pOk = CNewButton::CreateDialogButton(this, IDOK, "Ok", 0, 35, 267);
    m_pCancel = CNewButton::CreateDialogButton(this, IDCANCEL, "Cancel", 1, 110, 267);
    m_pLink = CNewButton::CreateDialogButton(this, IDC_LINK, "Link", 10, 208, 267);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pLink, &QPushButton::clicked, this, [this] { OnLink(); });
    // Picking a line applies its skin at once; a double click also closes.
    connect(m_pList, &QListWidget::currentRowChanged, this, [this] { ApplySelected(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    return 0;
}

BOOL CChangeSkin::OnInitDialog()
{
    SetWindowText(this, LoadString(1148));
    m_pList->setFont(font());

    const QDir skins(ToQString(GetProgramDirectory() + "/Skin"));
    for (const QString& name : skins.entryList({"*.skn"}, QDir::Files, QDir::Name)) {
        const CString path = FromQString(skins.filePath(name));
        SKININFO info;
        CSkinFile::ReadSkinFile(path, info);
        if (info.version != "3.0")
            continue;
        m_skinFiles.push_back(path);
        m_pList->addItem(ToQString(info.title));
    }

    // The current skin's folder name picks the first title that begins with it.
    CString folder = m_owner.GetSettings().m_strSkinDirectory;
    if (!folder.IsEmpty())
        folder = folder.Left(folder.GetLength() - 1);
    const int slash = folder.ReverseFind('/');
    const QString current = ToQString(slash >= 0 ? folder.Mid(slash + 1) : folder);
    if (!current.isEmpty()) {
        const QSignalBlocker quiet(m_pList);
        for (int i = 0; i < m_pList->count(); ++i) {
            if (m_pList->item(i)->text().startsWith(current, Qt::CaseInsensitive)) {
                m_pList->setCurrentRow(i);
                break;
            }
        }
    }
    m_pList->setFocus();
    return TRUE;
}

void CChangeSkin::paintEvent(QPaintEvent* event)
{
    CSkinnedDialog::paintEvent(event);
    QPainter painter(this);
    // A black shadow along the list's lower right edge.
    painter.fillRect(QRect(kListRect.left, kListRect.bottom - 7, 278, 3), Qt::black);
    painter.fillRect(QRect(kListRect.right + 1, kListRect.top, 2, 247), Qt::black);
}

bool CChangeSkin::ApplySelected()
{
    const QListWidgetItem* item = m_pList->currentItem();
    if (!item)
        return false;
    const CString title = FromQString(item->text());
    // Two skins of one title: the first found is the one applied.
    for (const CString& path : m_skinFiles) {
        SKININFO info;
        CSkinFile::ReadSkinFile(path, info);
        if (info.title == title)
            return m_owner.ChangeSkin(path, info);
    }
    return false;
}

void CChangeSkin::OnOK()
{
    // Nothing selected closes without a change; a refused skin keeps the
    // chooser open for another pick.
    if (m_pList->currentItem() && !ApplySelected())
        return;
    EndDialog(IDOK);
}

void CChangeSkin::OnLink()
{
    const CString address = m_owner.GetSkin().GetLinkURL();
    const int result = CHyperLink::GotoURL(address, 5);
    if (result <= 32)
        CHyperLink::ReportError(this, result, address);
}
