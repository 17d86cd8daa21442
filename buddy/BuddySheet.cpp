/*
 * Keeps the buddy list and both pages in step. Adding a buddy checks the Member rows and then the
 * list for a duplicate before a row is given the new index. Deleting asks first when groups hold
 * the buddy, then drops its members from the group page. Adding to a group gives rows to the
 * buddies the list created. Chat and send requests go to services that may be null.
 */
#include "buddy/BuddySheet.h"

#include "buddy/BuddyGroupPage.h"
#include "buddy/BuddyPersonPage.h"
#include "buddy/BuddyPickerDialogs.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/Prompt.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "services/ChatServices.h"
#include "services/MessageDraft.h"
#include "services/SkinSettings.h"

CBuddySheet::CBuddySheet(QWidget* parent)
    : CXPageSheet(parent), m_pPickers(std::make_unique<CBuddyPickerDialogs>())
{
}

CBuddySheet::~CBuddySheet() = default;

CString CBuddySheet::GetOwnIP() const
{
    return m_pSettings ? m_pSettings->GetOwnIP() : CString();
}

BOOL CBuddySheet::CreatePages()
{
    m_pPersonPage = new CBuddyPersonPage(this);
    m_pGroupPage = new CBuddyGroupPage(this);
    if (!AddPage(m_pPersonPage) || !AddPage(m_pGroupPage))
        return FALSE;
    SelectTab(0);
    return TRUE;
}

BOOL CBuddySheet::LoadPersons()
{
    return m_list.Load();
}

int CBuddySheet::AddPerson(const BUDDYREC& record)
{
    // There are two duplicate checks, first the rows shown and then the list through kDuplicate;
    // both show the same message and return -1.
    if (m_pPersonPage && m_pPersonPage->FindItem(record.GetName(), record.GetIP())) {
        GetPrompt().MessageBox(this, LoadString(IDS_SAME_MEMBER), "Tandemwisp", MB_OK);
        return -1;
    }
    const int index = m_list.AddPerson(record);
    if (index == CBuddyList::kDuplicate) {
        GetPrompt().MessageBox(this, LoadString(IDS_SAME_MEMBER), "Tandemwisp", MB_OK);
        return -1;
    }
    // Any other negative index is a failure, reported without a message.
    if (index < 0)
        return -1;
    if (m_pPersonPage)
        m_pPersonPage->AddItem(record.GetName(), record.GetIP(), index);
    return index;
}

BOOL CBuddySheet::DeletePerson(int i)
{
    if (!m_list.IsValidIndex(i))
        return FALSE;
    // The groups holding the buddy are listed one per line, for example "- Friends\n- Work\n",
    // between the two prompt strings; No is the default button.
    const std::vector<CString> groups = m_list.GroupsHolding(i);
    if (!groups.empty()) {
        CString text;
        for (const CString& group : groups)
            text += "- " + group + "\n";
        if (GetPrompt().MessageBox(this, LoadString(IDS_INCLUDED_IN) + text + LoadString(IDS_DELETE_ITEM),
                                   LoadString(IDS_DELETE_ITEM_CAPTION), MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return FALSE;
    }
    if (!m_list.DeletePerson(i))
        return FALSE;
    // The group page drops the buddy's members only after the list deletion succeeded; the person
    // rows are left to the caller.
    if (m_pGroupPage)
        m_pGroupPage->RemoveBuddyIndex(i);
    return TRUE;
}

std::vector<int> CBuddySheet::AddToGroup(const CString& group, const std::vector<BUDDYPICK>& picks)
{
    // Rows are added for the indexes from the old count up to the new one: with 5 before and 7
    // after, indexes 5 and 6 get rows.
    const int before = m_list.GetCount();
    std::vector<int> indexes = m_list.AddToGroup(group, picks);
    // Picks that were no buddies yet became buddies: they get their rows.
    if (m_pPersonPage) {
        for (int i = before; i < m_list.GetCount(); ++i)
            m_pPersonPage->AddItem(m_list.GetPerson(i).GetName(), m_list.GetPerson(i).GetIP(), i);
    }
    return indexes;
}

void CBuddySheet::PrivateChatWith(const CString& name, const CString& ip)
{
    if (m_pChat)
        m_pChat->RequestPrivateChat(name, ip);
}

void CBuddySheet::SendTo(const CString& name, const CString& ip)
{
    if (m_pDraft)
        m_pDraft->SendToBuddy(name, ip);
}
