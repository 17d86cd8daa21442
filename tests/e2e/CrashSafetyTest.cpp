// A copy killed (SIGKILL) at random moments while it writes its files: the
// received box (pop-ups from a plain socket, stored as Store does), the
// address book (saved as the address book window saves it), the buddy files
// (a buddy added in the buddy window) and the settings file (an options
// change). After every kill each file opens whole, nothing
// is set aside as damaged, and everything the copy said it had stored is there.
//
// The moments come from a seed, printed at the start; TW_CRASH_SEED repeats a run.
#include "ControlledCopy.h"

#include "appcore/MessageBoxFiles.h"
#include "contactscore/AddressBookFiles.h"
#include "contactscore/BuddyList.h"
#include "core/ProgramDirectory.h"
#include "platform/base/IniFile.h"
#include "platform/base/String.h"
#include "tests/support/TempDir.h"
#include "tests/support/UdpPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using e2e::StartsWith;

namespace {

constexpr const char* kCopyAddress = "127.0.0.90";
constexpr const char* kPeerAddress = "127.0.0.91";
constexpr int kKills = 50;

// Writes a pop-up titled `title` to the copy's receive port, as the peer.
void SendPopup(CUdpPeer& peer, const std::string& title)
{
    const std::string packet = std::string("[{<TI:101010 PI:") + kPeerAddress + "@101010 IP:" + kPeerAddress +
                               " CN:PEER US:Peer TL: " + std::to_string(title.size()) + " MT:" + title +
                               " TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]body of " + title;
    peer.SendTo(kCopyAddress, 7872, packet);
}

// What the copy writes, and how the test checks it once the copy is dead.
struct Store
{
    const char* name;
    // The copy's line once an item is safely on disk, followed by the item.
    const char* acknowledged;
    // Asks the copy to store one item.
    std::function<void(e2e::Copy&, CUdpPeer&, const std::string& item)> write;
    // Checks the files: acknowledged holds every item the copy acknowledged
    // (in order, over every run), pending those asked for after the last one.
    std::function<void(const std::string& home, const std::string& config,
                       const std::vector<std::string>& acknowledged, const std::vector<std::string>& pending)>
        check;
};

bool Contains(const std::vector<std::string>& items, const std::string& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

void CheckReceivedBox(const std::string& home, const std::string&,
                      const std::vector<std::string>& acknowledged, const std::vector<std::string>&)
{
    SetProgramDirectory(home.c_str());
    CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
    std::vector<BOXRECORD> records;
    ASSERT_TRUE(box.ReadIndex(records));
    std::vector<std::string> titles;
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        BOXRECORD record;
        CString body;
        // A store killed between its two files is put right when the box
        // opens: every listed message has its body.
        ASSERT_TRUE(box.ReadMessage(i, record, body)) << "message " << i << " has no body";
        // Index and text files stay paired: each body belongs to its title.
        EXPECT_EQ(std::string(body), "body of " + std::string(record.GetTitle()));
        titles.push_back(record.GetTitle());
    }
    for (const std::string& title : acknowledged)
        EXPECT_TRUE(Contains(titles, title)) << "stored message lost: " << title;
}

void CheckAddressBook(const std::string& home, const std::string&,
                      const std::vector<std::string>& acknowledged, const std::vector<std::string>&)
{
    SetProgramDirectory(home.c_str());
    CAddressBookFiles book;
    ASSERT_TRUE(book.Load());
    std::vector<std::string> names;
    for (const ADDRPERSON& person : book.m_persons)
        names.push_back(person.GetName());
    for (const std::string& name : acknowledged)
        EXPECT_TRUE(Contains(names, name)) << "saved person lost: " << name;
    // Groups name their members by place in the person file: every member
    // still names the person it was made for.
    for (const CAddressBookFiles::Group& group : book.m_groups)
        for (const ADDRMEMBER& member : group.members) {
            const ADDRPERSON* person = book.GetMemberPerson(member);
            ASSERT_NE(person, nullptr) << "member " << member.GetName() << " names no person";
            EXPECT_EQ(std::string(person->GetName()), std::string(member.GetName()));
        }
}

void CheckBuddies(const std::string& home, const std::string&, const std::vector<std::string>& acknowledged,
                  const std::vector<std::string>&)
{
    SetProgramDirectory(home.c_str());
    CBuddyList buddies;
    ASSERT_TRUE(buddies.Load());
    for (const std::string& name : acknowledged)
        EXPECT_TRUE(buddies.Contains(name.c_str(), "10.9.9.9")) << "added buddy lost: " << name;
}

void CheckSettings(const std::string&, const std::string& config,
                   const std::vector<std::string>& acknowledged, const std::vector<std::string>& pending)
{
    // The last value saved, or one asked for after it whose save was under way.
    const std::string company =
        CIniFile((config + "/Tandemwisp.ini").c_str()).GetString("PersonalInfo", "Company", "(missing)");
    std::vector<std::string> allowed = pending;
    if (acknowledged.empty()) {
        allowed.push_back("None");
        allowed.push_back("(missing)");
    } else {
        allowed.push_back(acknowledged.back());
    }
    EXPECT_TRUE(Contains(allowed, company)) << "company in the settings file: " << company;
    // One options change is saved whole or not at all.
    const std::string email =
        CIniFile((config + "/Tandemwisp.ini").c_str()).GetString("PersonalInfo", "EMail", "(missing)");
    if (company != "None" && company != "(missing)") {
        EXPECT_EQ(email, company + "@example.org") << "company " << company;
    }
    // The rest of the file is whole too.
    EXPECT_EQ(std::string(CIniFile((config + "/Tandemwisp.ini").c_str()).GetString("Misc", "LocalIP", "")),
              kCopyAddress);
}

const std::vector<Store>& Stores()
{
    static const std::vector<Store> stores = {
        {"received box", "stored ",
         [](e2e::Copy& copy, CUdpPeer& peer, const std::string& item) {
             SendPopup(peer, item);
             copy.Command("store");
         },
         CheckReceivedBox},
        {"address book", "book added ",
         [](e2e::Copy& copy, CUdpPeer&, const std::string& item) { copy.Command("book-add " + item); },
         CheckAddressBook},
        {"settings", "options saved ",
         [](e2e::Copy& copy, CUdpPeer&, const std::string& item) { copy.Command("options " + item); },
         CheckSettings},
        {"buddy files", "buddy added ",
         [](e2e::Copy& copy, CUdpPeer&, const std::string& item) {
             copy.Command("buddy-add " + item + "|10.9.9.9");
         },
         CheckBuddies},
    };
    return stores;
}

// Files that were set aside as damaged, anywhere under a folder.
std::vector<std::string> SetAside(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

unsigned Seed()
{
    if (const char* given = std::getenv("TW_CRASH_SEED"))
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

TEST(CrashSafety, KilledWhileWritingLosesNothingAcknowledged)
{
    const unsigned seed = Seed();
    std::printf("crash safety seed %u (TW_CRASH_SEED=%u repeats this run)\n", seed, seed);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMs(10, 500);

    TempDir dir;
    const std::filesystem::path base(dir.Path().c_str());
    // A box large enough that no stored message is pushed out by a newer one.
    e2e::Copy copy(base, kCopyAddress, "CRASH", "Crash", kPeerAddress,
                   "[MailBox]\nReceived message number=5000\n");
    const std::string config = (base / "CRASH" / "config").string();
    CUdpPeer peer(kPeerAddress, 0);
    ASSERT_TRUE(peer.Bound());

    const std::vector<Store>& stores = Stores();
    std::vector<std::vector<std::string>> acknowledged(stores.size());
    // Per store, the items asked for since the last one acknowledged.
    std::vector<std::vector<std::string>> pending(stores.size());
    int item = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
        ASSERT_TRUE(copy.Start(TW_PROGRAM)) << copy.Process().Transcript();

        // Items are asked for, round-robin over the stores, until the kill.
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfterMs(random));
        while (std::chrono::steady_clock::now() < killAt) {
            for (std::size_t s = 0; s < stores.size(); ++s) {
                const std::string text = StringFormat("k%d-%d", kill, item);
                stores[s].write(copy, peer, text);
                pending[s].push_back(text);
            }
            ++item;
            copy.Process().TakeOutput();
            std::this_thread::sleep_for(2ms);
        }
        copy.Process().Signal(SIGKILL);
        copy.Process().WaitForExit();

        for (const std::string& line : copy.Process().Lines())
            EXPECT_FALSE(StartsWith(line, "tandemwisp: box ")) << "the copy asked: " << line;
        for (std::size_t s = 0; s < stores.size(); ++s) {
            SCOPED_TRACE(stores[s].name);
            const std::string prefix = std::string("tandemwisp: ") + stores[s].acknowledged;
            for (const std::string& line : copy.Process().Lines())
                if (StartsWith(line, prefix)) {
                    acknowledged[s].push_back(line.substr(prefix.size()));
                    // Those asked for after it may or may not have landed.
                    const auto last = std::find(pending[s].begin(), pending[s].end(), acknowledged[s].back());
                    if (last != pending[s].end())
                        pending[s].erase(pending[s].begin(), last + 1);
                }
            stores[s].check(copy.Home(), config, acknowledged[s], pending[s]);
        }
        EXPECT_EQ(SetAside(copy.Home()), std::vector<std::string>{});
        if (HasFatalFailure() || HasNonfatalFailure()) {
            std::printf("%s\n", copy.Process().Transcript().c_str());
            return;
        }
    }
    for (std::size_t s = 0; s < stores.size(); ++s)
        std::printf("%s: %zu items acknowledged over %d kills\n", stores[s].name, acknowledged[s].size(),
                    kKills);
    // The kills came while the copy was at work, not only before it began.
    for (std::size_t s = 0; s < stores.size(); ++s)
        EXPECT_GT(acknowledged[s].size(), static_cast<std::size_t>(kKills)) << stores[s].name;
}

} // namespace
