/*
 * Builds and runs the options sheet's "Misc." page. OnInitDialog creates the check boxes, the IP
 * control, Get IP and the folder row, and wires the quick-start box, Get IP and Browse to their
 * handlers. Load copies settings into the controls and Store copies them back, using a table of
 * member pointers for the six flags. The folder is kept in m_strFolder and only mirrored into the
 * read-only edit. FindRefused and Store share FilledFields, so a half-typed address is refused
 * before Store would skip it.
 */
#include "app/MiscPage.h"

#include "appcore/WspSettings.h"
#include "contactsui/IPAddressCtrl.h"
#include "controls/DirDialog.h"
#include "platform/base/Network.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Settings fields in the order of the Flag enumeration; kLabels and kCheckIds follow the same
// order, so index i ties a field, its label and its check box id together.
constexpr int CWspSettings::*kFields[CMiscPage::flagCount] = {
    &CWspSettings::m_nConfirmCheck,     &CWspSettings::m_nClearCheck, &CWspSettings::m_nMinimizeCheck,
    &CWspSettings::m_nAutoAddressStore, &CWspSettings::m_nQuickStart, &CWspSettings::m_n3DBorderCheck,
};

constexpr const char* kLabels[CMiscPage::flagCount] = {
    "Confirm message",   "Clear message after send",
    "Minimize at start", "Update address book automatically",
    "Quick start",       "3D Border"};

} // namespace

CMiscPage::CMiscPage(QWidget* sheet) : CXPropertyPage(306, "Misc.", sheet) {}

BOOL CMiscPage::OnInitDialog()
{
    // Boxes stack 25 pixels apart from y 10: quick start (index 4) lands at y 110, the row of the
    // IP control and Get IP.
    for (int i = 0; i < flagCount; ++i) {
        m_checks[i] = new QCheckBox(kLabels[i], this);
        SetDlgCtrlID(m_checks[i], kCheckIds[i]);
        m_checks[i]->setGeometry(15, 10 + i * 25, 240, 22);
    }
    m_pIP = new CIPAddressCtrl(this);
    SetDlgCtrlID(m_pIP, IDC_IP);
    m_pIP->setGeometry(130, 110, 130, 22);
    m_pGetIP = new QPushButton("Get IP", this);
    SetDlgCtrlID(m_pGetIP, IDC_GET_IP);
    m_pGetIP->setAutoDefault(false);
    m_pGetIP->setGeometry(270, 110, 70, 22);

    auto* label = new QLabel("Download path", this);
    SetDlgCtrlID(label, 1131);
    label->setGeometry(15, 170, 110, 22);
    m_pFolder = new QLineEdit(this);
    SetDlgCtrlID(m_pFolder, IDC_FOLDER);
    m_pFolder->setReadOnly(true);
    m_pFolder->setGeometry(15, 195, width() - 110, 22);
    m_pBrowse = new QPushButton(ToQString(LoadString(1124)), this);
    SetDlgCtrlID(m_pBrowse, IDC_BROWSE);
    m_pBrowse->setAutoDefault(false);
    m_pBrowse->setGeometry(width() - 85, 195, 70, 22);

    connect(m_checks[quickStart], &QCheckBox::toggled, this, [this] { OnQuickStart(); });
    connect(m_pGetIP, &QPushButton::clicked, this, [this] { OnGetIP(); });
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    return TRUE;
}

void CMiscPage::Load(const CWspSettings& settings)
{
    // Any nonzero setting checks its box, while Store writes back only 1 or 0.
    for (int i = 0; i < flagCount; ++i)
        m_checks[i]->setChecked(settings.*kFields[i] != 0);
    m_pIP->SetAddress(settings.m_strLocalIP);
    m_strFolder = settings.m_strDownFolder;
    m_pFolder->setText(ToQString(m_strFolder));
    // Called directly because setChecked emits toggled only when the state changes, so the IP
    // controls would otherwise keep their enabled state from before Load.
    OnQuickStart();
}

void CMiscPage::Store(CWspSettings& settings) const
{
    for (int i = 0; i < flagCount; ++i)
        settings.*kFields[i] = m_checks[i]->isChecked() ? 1 : 0;
    if (m_checks[quickStart]->isChecked()) {
        // An address typed only in part is refused before this; one left in
        // part with quick start off is not stored at all.
        const int filled = FilledFields();
        if (filled == 4)
            settings.m_strLocalIP = m_pIP->GetAddress();
        else if (filled == 0)
            settings.m_strLocalIP.Empty();
    }
    settings.m_strDownFolder = m_strFolder;
}

int CMiscPage::FilledFields() const
{
    int filled = 0;
    // A field counts as filled when its text is not empty; what it holds is not checked here.
    for (int i = 0; i < 4; ++i)
        filled += m_pIP->GetField(i)->text().isEmpty() ? 0 : 1;
    return filled;
}

QWidget* CMiscPage::FindRefused(CString& message) const
{
    const int filled = FilledFields();
    // Nothing is refused with quick start off, or when the address is blank (0) or complete (4);
    // with, say, 3 fields filled, the one blank field is returned.
    if (!m_checks[quickStart]->isChecked() || filled == 0 || filled == 4)
        return nullptr;
    message = LoadString(IDS_INPUT_IP);
    for (int i = 0; i < 4; ++i)
        if (m_pIP->GetField(i)->text().isEmpty())
            return m_pIP->GetField(i);
    return m_pIP;
}

void CMiscPage::OnQuickStart()
{
    // The address and Get IP are usable only with quick start on, matching Store, which writes the
    // address only then.
    const bool on = m_checks[quickStart]->isChecked();
    m_pIP->setEnabled(on);
    m_pGetIP->setEnabled(on);
}

void CMiscPage::OnGetIP()
{
    // The address start-up would find, never a loopback one that the host
    // name often stands for and that reaches no peer.
    const CString ip = GetOwnIPAddress();
    // An empty result means no address was found; the control keeps what it held.
    if (ip.IsEmpty()) {
        GetPrompt().MessageBox(this, LoadString(1077), CString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_pIP->SetAddress(ip);
}

void CMiscPage::OnBrowse()
{
    CDirDialog picker;
    picker.SetTitle(LoadString(1154));
    picker.SetSelDir(m_strFolder);
    // On cancel, m_strFolder and the shown path stay as they were.
    if (!picker.DoBrowse(this))
        return;
    // Store saves m_strFolder, not the edit's text, so both are set together.
    m_strFolder = picker.GetPath();
    m_pFolder->setText(ToQString(m_strFolder));
}
