// A copy killed (SIGKILL) at random moments while it writes its files: the
// received box (pop-ups from a plain socket, stored as Store does), the
// address book (saved as the address book window saves it), the buddy files
// (a buddy added in the buddy window) and the settings file (an options
// change). After every kill each file opens whole, nothing
// is set aside as damaged, and everything the copy said it had stored is there.
//
// A second test kills a process of its own while it removes and replaces
// records of a record file (and appends, to keep it filled): after every kill
// the file opens with every record it held whole.
//
// The moments come from a seed, printed at the start; TW_CRASH_SEED repeats a run.
#include "ControlledCopy.h"

#include "appcore/MessageBoxFiles.h"
#include "contactscore/AddressBookFiles.h"
#include "contactscore/BuddyList.h"
#include "core/ProgramDirectory.h"
#include "core/WspDB.h"
#include "platform/base/IniFile.h"
#include "platform/base/String.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/UdpPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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

// One change of the record file, and the records after it.
struct RecordChange
{
    enum Kind
    {
        append,
        remove,
        replace
    } kind;
    int index;
    std::string data;
};

using RecordList = std::vector<std::string>;

// Mostly removes and replaces, with appends enough to keep a few records.
std::vector<RecordChange> PlanChanges(std::mt19937& random, RecordList list, int count,
                                      std::vector<RecordList>& states)
{
    std::vector<RecordChange> changes;
    states.assign(1, list);
    for (int i = 0; i < count; ++i) {
        const std::string data(static_cast<std::size_t>(random() % 24),
                               static_cast<char>('a' + random() % 26));
        const unsigned roll = random() % 10;
        RecordChange change{RecordChange::append, 0, data};
        if (list.size() >= 3 && roll < 7) {
            change.kind = roll < 3 ? RecordChange::remove : RecordChange::replace;
            change.index = static_cast<int>(random() % list.size());
        }
        switch (change.kind) {
        case RecordChange::append:
            list.push_back(data);
            break;
        case RecordChange::remove:
            list.erase(list.begin() + change.index);
            break;
        case RecordChange::replace:
            list[static_cast<std::size_t>(change.index)] = data;
            break;
        }
        changes.push_back(change);
        states.push_back(list);
    }
    return changes;
}

// Whether a reader that forgives nothing takes the file: the chain from head
// to tail holds count records, each back link names the one before.
bool ChainIsStraight(const std::string& bytes)
{
    const auto word = [&bytes](std::int64_t at) {
        std::int32_t w = 0;
        std::memcpy(&w, bytes.data() + at, 4);
        return w;
    };
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (size < 20)
        return false;
    std::int32_t previous = -1;
    std::int32_t offset = word(12);
    for (int i = 0; i < word(8); ++i) {
        if (offset < 20 || offset + 12 > size)
            return false;
        const std::int32_t length = word(offset);
        if (length < 0 || offset + 12 + static_cast<std::int64_t>(length) > size ||
            word(offset + 4 + length) != previous)
            return false;
        previous = offset;
        offset = word(offset + 8 + length);
    }
    return offset == -1 && (word(8) == 0 || word(16) == previous);
}

std::string FileBytes(const CString& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CrashSafety, KilledWhileRemovingAndReplacingKeepsEveryWholeRecord)
{
    const unsigned seed = Seed();
    std::printf("crash safety seed %u (TW_CRASH_SEED=%u repeats this run)\n", seed, seed);
    std::mt19937 random(seed);
    constexpr int kRounds = 60;
    constexpr int kChangesPerRound = 400;

    TempDir dir;
    ScopedCurrentDir cd{dir.Path()}; // compaction writes under the current directory
    const CString path = dir / "records.wsd";
    RecordList held;
    int cut = 0; // kills that left a remove or replace half-written
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        std::vector<RecordList> states; // states[i]: the records after i changes
        const std::vector<RecordChange> changes = PlanChanges(random, held, kChangesPerRound, states);
        // The process is killed once it has reported this many changes done.
        const int killAfter = static_cast<int>(random() % (kChangesPerRound / 2));

        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child writes, reports each change done and waits for its end.
            ::close(acks[0]);
            CWspDB db;
            if (!db.Open(path, CWspDB::modeOpenOrCreate, -1))
                ::_exit(2);
            for (int i = 0; i < static_cast<int>(changes.size()); ++i) {
                const RecordChange& change = changes[static_cast<std::size_t>(i)];
                const auto length = static_cast<UINT>(change.data.size());
                const BOOL done = change.kind == RecordChange::append
                                      ? db.AddRecord(change.data.data(), length)
                                  : change.kind == RecordChange::remove
                                      ? db.RemoveRecord(change.index)
                                      : db.ReplaceRecord(change.index, change.data.data(), length);
                if (!done || ::write(acks[1], &i, sizeof i) != sizeof i)
                    ::_exit(3);
            }
            for (;;)
                ::pause();
        }
        ::close(acks[1]);
        int last = -1; // the last change reported done
        int number = 0;
        while (last < killAfter && ::read(acks[0], &number, sizeof number) == sizeof number)
            last = number;
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        while (::read(acks[0], &number, sizeof number) == sizeof number)
            last = number;
        ::close(acks[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself: " << status;
        ASSERT_GE(last, killAfter);

        const std::size_t underWay = static_cast<std::size_t>(last) + 1;
        if (!ChainIsStraight(FileBytes(path)) && underWay < changes.size() &&
            changes[underWay].kind != RecordChange::append)
            ++cut;
        MessageBoxCapture boxes;
        CWspDB db;
        CString problem;
        ASSERT_EQ(db.TryOpen(path, -1, problem), CWspDB::OpenResult::opened) << problem;
        RecordList found;
        for (int i = 0; i < db.GetCount(); ++i) {
            std::string data;
            ASSERT_TRUE(db.GetRecord(i, data)) << "record " << i;
            found.push_back(data);
        }
        db.Close();
        EXPECT_EQ(boxes.texts, std::vector<CString>{});
        // Every change reported done is there; the one under way is done or undone.
        const std::size_t reported = static_cast<std::size_t>(last) + 1;
        const bool before = found == states[reported];
        const bool after = reported + 1 < states.size() && found == states[reported + 1];
        ASSERT_TRUE(before || after) << "after change " << last << " found "
                                     << ::testing::PrintToString(found) << ", held "
                                     << ::testing::PrintToString(states[reported]);
        // An append cut short is left for the next change to straighten;
        // anything else was put right at once.
        const bool appendCut =
            !after && reported < changes.size() && changes[reported].kind == RecordChange::append;
        if (!appendCut) {
            EXPECT_TRUE(ChainIsStraight(FileBytes(path))) << "the file as the store left it";
        }
        held = found;
    }
    std::printf("%d of %d kills left a remove or replace half-written\n", cut, kRounds);
}

} // namespace
