#include "platform/base/AnswerShares.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = CAnswerShares::Clock;

} // namespace

// Who is answered, step by step, with 4 answers a second in all, 2 to each
// address, and the shares of 3 addresses kept.
TEST(AnswerSharesTest, EachAddressGetsItsShareOfWhatIsLeft)
{
    const Clock::time_point start = Clock::now();
    CAnswerShares shares(4, 2, 3);
    const struct
    {
        Clock::duration at;
        std::uint32_t address;
        std::vector<bool> answered; // one query after the other
    } steps[] = {
        {0s, 1, {true, true, false, false}}, // a burst: its share, then nothing
        {0s, 2, {true, true}},               // another address still has its own
        {0s, 3, {false}},                    // every answer of the second is spent
        {500ms, 1, {true, false}},           // half a second: half the share again
        {500ms, 4, {false}},                 // a fourth address: the table is full
        {2s, 4, {true, true, false}},        // a share unused for a second is forgotten
        {2s, 3, {true, true}},
    };
    for (const auto& step : steps) {
        for (std::size_t i = 0; i < step.answered.size(); ++i)
            EXPECT_EQ(shares.Take(step.address, start + step.at), step.answered[i])
                << "address " << step.address << " at " << step.at.count() << " query " << i;
    }
}
