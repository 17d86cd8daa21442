/*
 * Builds four rows, each with a check box, a read-only edit and a Browse button, and ties each row
 * through kFields to a path and a flag in the settings. Load copies both into the page and Store
 * writes them back, so both need OnInitDialog to have created the controls first. The page keeps
 * the full path in m_paths while the edit shows only the file name. Browse replaces the path and
 * leaves the check as it is.
 */
#include "app/SoundPage.h"

#include "appcore/WspSettings.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringTable.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Member pointers let one loop read or write any row's pair of settings fields.
struct Fields
{
    CString CWspSettings::*path;
    int CWspSettings::*check;
};

constexpr Fields kFields[CSoundPage::rowCount] = {
    {&CWspSettings::m_strSendPath, &CWspSettings::m_nSendCheck},
    {&CWspSettings::m_strReceivePath, &CWspSettings::m_nReceiveCheck},
    {&CWspSettings::m_strBellPath, &CWspSettings::m_nBellCheck},
    {&CWspSettings::m_strStampPath, &CWspSettings::m_nStampCheck},
};

constexpr const char* kLabels[CSoundPage::rowCount] = {"Opening", "Receive", "Bell", "Stamp"};

} // namespace

CSoundPage::CSoundPage(QWidget* sheet) : CXPropertyPage(302, "Sound", sheet) {}

BOOL CSoundPage::OnInitDialog()
{
    for (int row = 0; row < rowCount; ++row) {
        // Rows are 40 pixels apart starting at 15, so row 3 starts at 135.
        const int top = 15 + row * 40;
        m_checks[row] = new QCheckBox(kLabels[row], this);
        SetDlgCtrlID(m_checks[row], kCheckIds[row]);
        m_checks[row]->setGeometry(15, top, 85, 24);
        m_edits[row] = new QLineEdit(this);
        SetDlgCtrlID(m_edits[row], kEditIds[row]);
        m_edits[row]->setReadOnly(true);
        // The edit and button are placed from the page's width at this moment, and later resizes
        // do not move them.
        m_edits[row]->setGeometry(100, top, width() - 200, 24);
        m_browse[row] = new QPushButton(ToQString(LoadString(1124)), this);
        SetDlgCtrlID(m_browse[row], kBrowseIds[row]);
        m_browse[row]->setAutoDefault(false);
        m_browse[row]->setGeometry(width() - 90, top, 75, 24);
        connect(m_checks[row], &QCheckBox::toggled, this, [this, row] { OnCheck(row); });
        connect(m_browse[row], &QPushButton::clicked, this, [this, row] { OnBrowse(row); });
    }
    return TRUE;
}

CString CSoundPage::ShownName(const CString& path)
{
    // Takes the later of the last '/' and the last '\\', so either separator works: "a\\b/c.wav"
    // gives "c.wav".
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

void CSoundPage::Load(const CWspSettings& settings)
{
    for (int row = 0; row < rowCount; ++row) {
        m_paths[row] = settings.*kFields[row].path;
        m_edits[row]->setText(ToQString(ShownName(m_paths[row])));
        m_checks[row]->setChecked(settings.*kFields[row].check != 0);
        EnableRow(row);
    }
}

void CSoundPage::Store(CWspSettings& settings) const
{
    for (int row = 0; row < rowCount; ++row) {
        settings.*kFields[row].path = m_paths[row];
        settings.*kFields[row].check = m_checks[row]->isChecked() ? 1 : 0;
    }
}

void CSoundPage::EnableRow(int row)
{
    m_edits[row]->setEnabled(m_checks[row]->isChecked());
    m_browse[row]->setEnabled(m_checks[row]->isChecked());
}

void CSoundPage::OnCheck(int row)
{
    EnableRow(row);
}

void CSoundPage::OnBrowse(int row)
{
    CFileDialogRequest request;
    request.initialName = "*.wav";
    request.filter = "wav Files (*.wav) | *.wav | All Files (*.*) | *.* ||";
    CStringList chosen;
    // A cancelled dialog or an empty choice leaves the path as it was; otherwise only the first
    // file chosen is kept.
    if (!GetPrompt().ChooseFiles(this, request, chosen) || chosen.IsEmpty())
        return;
    m_paths[row] = chosen.GetHead();
    m_edits[row]->setText(ToQString(ShownName(m_paths[row])));
}
