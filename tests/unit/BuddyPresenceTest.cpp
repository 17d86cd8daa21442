/*
 * Tests CBuddyPresence on its own, with no sockets. AnswerFor turns a query datagram, its source,
 * the local mode and the own address into at most one reply, and StatusOf turns an answer and its
 * source into an image number. Both run as parameterized suites whose case names become the test
 * names. A round trip checks that each mode's answer reads back as that mode's status.
 */
#include "appcore/BuddyPresence.h"

#include <gtest/gtest.h>

#include <optional>

// The presence datagrams: what a copy answers, to whom, and what an answer
// shows, read from the texts a peer (or anyone on the network) can send.
namespace {

// The own address that every reply text carries after its tag.
constexpr const char* kOwn = "10.0.0.5";

// One query case; text and to are both null when no reply may come.
struct AnswerCase
{
    const char* name;
    const char* datagram;
    const char* source;
    int mode;
    const char* text; // nullptr: no answer
    const char* to;
};

// Modes 1 to 4 answer with BO, BA, BB and BF, and modes 0 and 5 stay silent. The text after the
// tag must be exactly four dot-separated fields of 0 to 255, and the source must be known, or
// nothing is sent.
const AnswerCase kAnswerCases[] = {
    {"NormalAnswersPresent", "<{[BM]}>10.0.0.9", "10.0.0.9", 1, "<{[BO]}>10.0.0.5", "10.0.0.9"},
    {"AutoReplyAnswersAutoReply", "<{[BM]}>10.0.0.9", "10.0.0.9", 2, "<{[BA]}>10.0.0.5", "10.0.0.9"},
    {"DenyAnswersDeny", "<{[BM]}>10.0.0.9", "10.0.0.9", 3, "<{[BB]}>10.0.0.5", "10.0.0.9"},
    {"HideMeAnswersHidden", "<{[BM]}>10.0.0.9", "10.0.0.9", 4, "<{[BF]}>10.0.0.5", "10.0.0.9"},
    {"ModeZeroAnswersNothing", "<{[BM]}>10.0.0.9", "10.0.0.9", 0, nullptr, nullptr},
    {"ModeFiveAnswersNothing", "<{[BM]}>10.0.0.9", "10.0.0.9", 5, nullptr, nullptr},
    // The answer goes where the query came from, never to a host the text names.
    {"AnswerGoesToSourceNotNamedHost", "<{[BM]}>192.168.1.1", "10.0.0.9", 1, "<{[BO]}>10.0.0.5", "10.0.0.9"},
    {"EmptyHostTextIsNotAnswered", "<{[BM]}>", "10.0.0.9", 1, nullptr, nullptr},
    {"HostNameIsNotAnswered", "<{[BM]}>somehost", "10.0.0.9", 1, nullptr, nullptr},
    {"FieldOver255IsNotAnswered", "<{[BM]}>10.0.0.256", "10.0.0.9", 1, nullptr, nullptr},
    {"ThreeFieldsAreNotAnswered", "<{[BM]}>10.0.0", "10.0.0.9", 1, nullptr, nullptr},
    {"TrailingTextIsNotAnswered", "<{[BM]}>10.0.0.9 ", "10.0.0.9", 1, nullptr, nullptr},
    {"TrailingDotIsNotAnswered", "<{[BM]}>10.0.0.9.", "10.0.0.9", 1, nullptr, nullptr},
    {"UnknownSourceIsNotAnswered", "<{[BM]}>10.0.0.9", "", 1, nullptr, nullptr},
    {"AnAnswerIsNotAnswered", "<{[BO]}>10.0.0.9", "10.0.0.9", 1, nullptr, nullptr},
    {"OtherTextIsNotAnswered", "hello", "10.0.0.9", 1, nullptr, nullptr},
    {"ShortTagIsNotAnswered", "<{[BM]", "10.0.0.9", 1, nullptr, nullptr},
};

class BuddyPresenceAnswerTest : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(BuddyPresenceAnswerTest, AnswersOnceToTheSource)
{
    const AnswerCase& c = GetParam();
    const std::optional<CBuddyPresence::Reply> reply =
        CBuddyPresence::AnswerFor(c.datagram, c.source, c.mode, kOwn);
    // A case with no expected text needs an empty optional.
    if (!c.text) {
        EXPECT_FALSE(reply.has_value());
        return;
    }
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->text, c.text);
    EXPECT_EQ(reply->to, c.to);
}

// The lambda names each instance after its case, e.g.
// Cases/BuddyPresenceAnswerTest.HostNameIsNotAnswered.
INSTANTIATE_TEST_SUITE_P(Cases, BuddyPresenceAnswerTest, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StatusCase
{
    const char* name;
    const char* datagram;
    const char* source;
    int image; // -1: no status
};

// BO, BF, BA and BB give images 1, 0, 2 and 3. A query, a malformed or zero-padded address, an
// empty source or an unknown tag give no status.
const StatusCase kStatusCases[] = {
    {"PresentIsImageOne", "<{[BO]}>10.0.0.9", "10.0.0.9", 1},
    {"HiddenIsImageZero", "<{[BF]}>10.0.0.9", "10.0.0.9", 0},
    {"AutoReplyIsImageTwo", "<{[BA]}>10.0.0.9", "10.0.0.9", 2},
    {"DenyIsImageThree", "<{[BB]}>10.0.0.9", "10.0.0.9", 3},
    {"QueryIsNoStatus", "<{[BM]}>10.0.0.9", "10.0.0.9", -1},
    {"EmptyAddressIsNoStatus", "<{[BO]}>", "10.0.0.9", -1},
    {"MalformedAddressIsNoStatus", "<{[BO]}>10.0.x.9", "10.0.0.9", -1},
    {"LeadingZeroIsNoStatus", "<{[BO]}>10.0.0.09", "10.0.0.9", -1},
    {"UnknownSourceIsNoStatus", "<{[BO]}>10.0.0.9", "", -1},
    {"UnknownTagIsNoStatus", "<{[BX]}>10.0.0.9", "10.0.0.9", -1},
};

class BuddyPresenceStatusTest : public ::testing::TestWithParam<StatusCase>
{
};

// An answer speaks for the address it came from: a text that names another
// host cannot make that host look present.
TEST_P(BuddyPresenceStatusTest, StatusBelongsToTheSource)
{
    const StatusCase& c = GetParam();
    const std::optional<CBuddyPresence::Status> status = CBuddyPresence::StatusOf(c.datagram, c.source);
    if (c.image < 0) {
        EXPECT_FALSE(status.has_value());
        return;
    }
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->image, c.image);
    // The status carries the source, never the address written in the text.
    EXPECT_EQ(status->address, c.source);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuddyPresenceStatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuddyPresenceTest, StatusNamesTheSourceWhateverTheTextClaims)
{
    const auto status = CBuddyPresence::StatusOf("<{[BO]}>10.0.0.1", "10.0.0.9");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->address, "10.0.0.9");
}

TEST(BuddyPresenceTest, QueryAndAnswersRoundTrip)
{
    EXPECT_EQ(CBuddyPresence::MakeQuery("127.0.0.51"), "<{[BM]}>127.0.0.51");
    for (int mode = 1; mode <= 4; ++mode) {
        const auto reply = CBuddyPresence::AnswerFor(CBuddyPresence::MakeQuery("127.0.0.51"), "127.0.0.51",
                                                     mode, "127.0.0.52");
        ASSERT_TRUE(reply.has_value()) << mode;
        const auto status = CBuddyPresence::StatusOf(reply->text, "127.0.0.52");
        ASSERT_TRUE(status.has_value()) << mode;
        // Indexed by mode, so mode 4's hidden answer reads back as image 0 and modes 1 to 3 as
        // their own numbers; slot 0 is not used.
        const int expected[] = {0, 1, 2, 3, 0};
        EXPECT_EQ(status->image, expected[mode]) << mode;
    }
}

} // namespace
