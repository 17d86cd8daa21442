/*
 * Tests how CLanInfo, browsing through one CNameService, lists workgroups and their computers from
 * the other name services, which it reaches by unicast on loopback. The fixture starts four
 * services in two workgroups. Each test asks through the delta service and checks three things: a
 * workgroup list keeps what it held, a computer list is replaced, and workgroup names match
 * whatever their case. A service destroyed during a test drops out of later answers.
 */
#include "platform/mailslot/LanInfo.h"
#include "platform/mailslot/NameService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

CNameServiceConfig Config(const char* address, const char* name, const char* workgroup)
{
    CNameServiceConfig config;
    config.bindAddress = address;
    config.computerName = name;
    config.workgroup = workgroup;
    // With broadcast off, services find each other only through this peers list, which also holds
    // each service's own address.
    config.broadcast = false;
    config.peers = {"127.0.0.200", "127.0.0.201", "127.0.0.202", "127.0.0.203"};
    return config;
}

std::vector<CString> Items(const CStringList& list)
{
    return std::vector<CString>(list.begin(), list.end());
}

// Four copies on 127.0.0.200-203 in two workgroups, one spelled two ways;
// the last one browses, reaching the others (and itself) by unicast.
class LanInfoTest : public ::testing::Test
{
protected:
    LanInfoTest()
        : m_alpha(std::make_unique<CNameService>(Config("127.0.0.200", "ALPHA", "TEAM"))),
          m_bravo(std::make_unique<CNameService>(Config("127.0.0.201", "bravo", "team"))),
          m_charlie(std::make_unique<CNameService>(Config("127.0.0.202", "CHARLIE", "OFFICE"))),
          m_delta(std::make_shared<CNameService>(Config("127.0.0.203", "DELTA", "OFFICE"))),
          m_info(m_delta, 500ms)
    {
    }

    // m_delta is declared before m_info, so it is built first and is already there when m_info
    // takes it.
    std::unique_ptr<CNameService> m_alpha;
    std::unique_ptr<CNameService> m_bravo;
    std::unique_ptr<CNameService> m_charlie;
    std::shared_ptr<CNameService> m_delta;
    CLanInfo m_info;
};

} // namespace

TEST_F(LanInfoTest, ListsEachWorkgroupOnceAfterWhatTheListHeld)
{
    CStringList workgroups;
    workgroups.AddTail("KEPT");
    m_info.GetDomainList(workgroups);
    // Bravo's "team" and alpha's "TEAM" give one entry, and "KEPT" stays ahead of the added names.
    EXPECT_EQ(Items(workgroups), (std::vector<CString>{"KEPT", "OFFICE", "TEAM"}));
}

TEST_F(LanInfoTest, ListsTheComputersOfOneWorkgroup)
{
    struct Case
    {
        const char* workgroup;
        std::vector<CString> computers;
    } cases[] = {
        {"TEAM", {"ALPHA", "bravo"}},
        {"team", {"ALPHA", "bravo"}},
        {"OFFICE", {"CHARLIE", "DELTA"}},
        {"NOBODY", {}},
        {"ALPHA", {}}, // a computer name is no workgroup
        {"", {}},
    };
    for (const Case& c : cases) {
        CStringList computers;
        computers.AddTail("left over");
        // "left over" must not appear in the result, so the call empties the list before filling
        // it.
        m_info.GetComputerList(c.workgroup, computers);
        EXPECT_EQ(Items(computers), c.computers) << c.workgroup;
    }
}

TEST_F(LanInfoTest, ACopyThatStoppedIsNoLongerListed)
{
    CStringList computers;
    m_info.GetComputerList("TEAM", computers);
    ASSERT_EQ(Items(computers), (std::vector<CString>{"ALPHA", "bravo"}));
    // Still remembered by the name service, but it no longer answers.
    m_bravo.reset();
    m_info.GetComputerList("TEAM", computers);
    EXPECT_EQ(Items(computers), std::vector<CString>{"ALPHA"});

    m_alpha.reset();
    CStringList workgroups;
    m_info.GetDomainList(workgroups);
    EXPECT_EQ(Items(workgroups), std::vector<CString>{"OFFICE"});
}
