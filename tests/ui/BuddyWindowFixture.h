#pragma once

#include "SendWindowFixture.h"

#include "buddy/BuddyGroupPage.h"
#include "buddy/BuddyListDlg.h"
#include "buddy/BuddyPersonInfoDlg.h"
#include "buddy/BuddyPersonPage.h"
#include "buddy/BuddyPickerDialogs.h"
#include "buddy/BuddySheet.h"
#include "buddy/BuddyStatusIcons.h"
#include "contactscore/AddressBookFiles.h"
#include "contactscore/BuddyFiles.h"
#include "contactsui/IPAddressCtrl.h"
#include "controls/NewButton.h"
#include "core/WspDB.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"

#include <QTreeWidget>

#include <deque>

// The buddy window of a send window on 127.0.0.58, offscreen, and what its
// tests share: the pickers' scripted answers, and the window's rows and files.
// The send window's messenger is opened over the fake network, which hands it
// the presence answers a test plays (DeliverPresence); only a test that exchanges
// presence datagrams with a real peer opens it over sockets
// (Start(Network::kOpen)).

inline constexpr const char* kOwnIP = "127.0.0.58";
inline constexpr const char* kPeerIP = "127.0.0.59";

// The pickers' answers, in order; an unscripted question is a cancel.
class CScriptedPickers : public CBuddyPickers
{
public:
    struct Answer
    {
        CString name; // the new member's or the new group's
        CString ip;
        std::vector<BUDDYPICK> picks;
    };
    explicit CScriptedPickers(std::deque<Answer>* answers) : m_pAnswers(answers) {}

    bool AskNewMember(QWidget*, CString& name, CString& ip) override
    {
        if (m_pAnswers->empty())
            return false;
        name = m_pAnswers->front().name;
        ip = m_pAnswers->front().ip;
        m_pAnswers->pop_front();
        return true;
    }
    bool AskImport(QWidget*, std::vector<BUDDYPICK>& picks) override { return Picks(picks); }
    bool AskNewGroup(QWidget*, CString& group, std::vector<BUDDYPICK>& picks) override
    {
        if (m_pAnswers->empty())
            return false;
        group = m_pAnswers->front().name;
        return Picks(picks);
    }
    bool AskAddMembers(CBuddyGroupPage*, std::vector<BUDDYPICK>& picks) override { return Picks(picks); }

private:
    bool Picks(std::vector<BUDDYPICK>& picks)
    {
        if (m_pAnswers->empty())
            return false;
        picks = m_pAnswers->front().picks;
        m_pAnswers->pop_front();
        return true;
    }
    std::deque<Answer>* m_pAnswers;
};

class BuddyWindowTest : public SendWindowFixture
{
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    void Start(Network network = Network::kFake)
    {
        m_owner = std::make_unique<CTestWspDlg>(network);
        ASSERT_TRUE(m_owner->CreateModeless());
        m_owner->FinishTransition();
        ASSERT_NE(FindTopLevel<CBuddyListDlg>(), nullptr);
        Sheet()->SetPickers(std::make_unique<CScriptedPickers>(&m_answers));
    }
    void Stop()
    {
        m_owner->FinishTransition();
        m_owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Ends the program and starts it again: everything shown comes from the files.
    void Restart()
    {
        Stop();
        Start();
    }

    CBuddyListDlg* Window() const { return FindTopLevel<CBuddyListDlg>(); }
    CBuddySheet* Sheet() const { return Window()->GetSheet(); }
    CBuddyPersonPage* Persons() const { return Sheet()->GetPersonPage(); }
    CBuddyGroupPage* Groups() const { return Sheet()->GetGroupPage(); }

    // "name ip image index" per person row, in row order.
    std::vector<std::string> PersonRows() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < Persons()->GetItemCount(); ++row)
            rows.push_back(Persons()->GetItemName(row) + " " + Persons()->GetItemIP(row) +
                           StringFormat(" %d %d", Persons()->GetItemImage(row), Persons()->GetItemData(row)));
        return rows;
    }
    // "group image" and "  member image index" lines, in tree order.
    std::vector<std::string> GroupLines() const
    {
        std::vector<std::string> lines;
        QTreeWidget* tree = Groups()->GetTree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            lines.push_back(FromQString(group->text(0)) +
                            StringFormat(" %d", CBuddyGroupPage::GetItemImage(group)));
            for (int m = 0; m < group->childCount(); ++m)
                lines.push_back("  " + FromQString(group->child(m)->text(0)) +
                                StringFormat(" %d %d", CBuddyGroupPage::GetItemImage(group->child(m)),
                                             CBuddyGroupPage::GetItemData(group->child(m))));
        }
        return lines;
    }
    std::vector<std::string> PersonFile() const
    {
        std::vector<BUDDYREC> records;
        EXPECT_TRUE(CBuddyFiles::ReadPersons(records));
        std::vector<std::string> lines;
        for (const BUDDYREC& r : records)
            lines.push_back(r.GetName() + " " + r.GetIP() + StringFormat(" %d", r.inGroup));
        return lines;
    }
    std::vector<std::string> GroupFile(const CString& group) const
    {
        std::vector<BUDDYREC> records;
        EXPECT_TRUE(CBuddyFiles::ReadGroup(group, records));
        std::vector<std::string> lines;
        for (const BUDDYREC& r : records)
            lines.push_back(r.GetName() + " " + r.GetIP());
        return lines;
    }
    void AddMember(const CString& name, const CString& ip)
    {
        m_answers.push_back({name, ip, {}});
        Window()->OnCommand(CBuddyListDlg::ID_NEW_MEMBER);
    }
    void SelectTab(int tab) { Sheet()->SelectTab(tab); }
    // A presence datagram from source, as it arrives on the buddy port.
    void DeliverPresence(const CString& text, const CString& source)
    {
        EXPECT_TRUE(m_owner->GetNetwork().Deliver(CMessengerNetwork::Road::kBuddy, text, source));
    }

    // This copy's address and name, whichever test program runs the test.
    ScopedEnv m_ownAddress{"TANDEMWISP_ADDRESS", kOwnIP};
    ScopedEnv m_ownName{"TANDEMWISP_COMPUTERNAME", "buddytest"};
    std::unique_ptr<CTestWspDlg> m_owner;
    std::deque<CScriptedPickers::Answer> m_answers;
};

using Lines = std::vector<std::string>;
