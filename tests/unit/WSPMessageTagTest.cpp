/*
 * Checks CWSPMessageTag, which builds and reads a header of two-letter fields between "[{<" and
 * ">}]". AddTag writes a field by id, either as text or as a number. GetMessage gives the header
 * closed while leaving it open for more fields, and SetMessage takes a header to read. GetTag
 * returns kFoundText for a text value, kNotFound for an absent or refused field, and the value
 * itself for a numeric field such as CF. The cases fix where a value ends: before the next field's
 * colon, at the end of the header, or, for MT, at the length given in TL.
 */
#include "core/WSPMessageTag.h"

#include <gtest/gtest.h>

namespace {

const DWORD kText = CWSPMessageTag::kFoundText;
const DWORD kNone = CWSPMessageTag::kNotFound;

CWSPMessageTag Parsed(const CString& header)
{
    CWSPMessageTag tag;
    tag.SetMessage(header);
    return tag;
}

} // namespace

TEST(WSPMessageTagTest, WritesFieldsWithOneBlankBetweenAndNoneBeforeTheClose)
{
    CWSPMessageTag tag;
    EXPECT_EQ(tag.GetMessage(), "[{>}]"); // nothing added: the opening less its last character
    EXPECT_TRUE(tag.AddTag(CWSPMessageTag::CF, 0));
    EXPECT_TRUE(tag.AddTag(CWSPMessageTag::IP, "10.0.0.1"));
    EXPECT_EQ(tag.GetMessage(), "[{<CF: 0 IP:10.0.0.1>}]");
    // GetMessage leaves the text open for more fields.
    tag.AddTag(CWSPMessageTag::TS, 0x12cu);
    tag.AddTag(CWSPMessageTag::TL, 300u);
    // TS is right-aligned in eight hex columns and TL is written as plain hex, so 0x12c and 300
    // both appear as 12c.
    EXPECT_EQ(tag.GetMessage(), "[{<CF: 0 IP:10.0.0.1 TS:     12c TL:12c>}]");
    tag.Reset();
    EXPECT_EQ(tag.GetMessage(), "[{>}]");
}

TEST(WSPMessageTagTest, UnknownIdsAreRefusedEverywhere)
{
    CWSPMessageTag tag;
    // Ids inside the range 1 to 26, such as 7, 17 and 24, are refused just like those outside it,
    // and GetTag leaves the caller's value untouched.
    for (int id : {0, -1, 7, 17, 24, 27, 100}) {
        EXPECT_FALSE(tag.AddTag(id, "x")) << id;
        EXPECT_FALSE(tag.AddTag(id, 5u)) << id;
        EXPECT_FALSE(tag.HasTag(id)) << id;
        CString value = "kept";
        EXPECT_EQ(tag.GetTag(id, &value), kNone) << id;
        EXPECT_EQ(value, "kept");
        EXPECT_EQ(tag.GetTag(id, nullptr), kNone) << id;
    }
    EXPECT_EQ(tag.GetMessage(), "[{>}]");
}

TEST(WSPMessageTagTest, ReadsBackWhatWasWritten)
{
    CWSPMessageTag tag = Parsed("[{<CF: 0 IP:10.0.0.1>}]");
    CString value;
    EXPECT_EQ(tag.GetTag(CWSPMessageTag::IP, &value), kText);
    EXPECT_EQ(value, "10.0.0.1");
    EXPECT_EQ(tag.GetTag(CWSPMessageTag::CF, nullptr), 0u);
    value = "untouched";
    EXPECT_EQ(tag.GetTag(CWSPMessageTag::PW, &value), kNone);
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(tag.HasTag(CWSPMessageTag::CF));
    EXPECT_FALSE(tag.HasTag(CWSPMessageTag::AR));
    EXPECT_TRUE(tag.HasText("10.0.0"));
    // An empty search text counts as not found.
    EXPECT_FALSE(tag.HasText(""));
}

TEST(WSPMessageTagTest, FieldReadingRules)
{
    struct Case
    {
        const char* what;
        const char* header;
        int id;
        DWORD result;
        const char* value;
    } cases[] = {
        {"a colon inside a value cuts it three characters before", "[{<US:ab:cd CN:x>}]", CWSPMessageTag::US,
         kText, ""},
        {"the last field runs to the end", "[{<US:ab:cd CN:x y>}]", CWSPMessageTag::CN, kText, "x y"},
        {"blanks inside a value are kept", "[{<US:Kim Lee CN:PC1>}]", CWSPMessageTag::US, kText, "Kim Lee"},
        {"the first occurrence wins, even inside a title", "[{<TL: 9 MT:red TF:no TF:0 0 0>}]",
         CWSPMessageTag::TF, kText, "no"},
        {"a value may be empty", "[{<PW: IP:1.2.3.4>}]", CWSPMessageTag::PW, kText, ""},
        {"CH can be found but never read", "[{<CH:x IP:1>}]", CWSPMessageTag::CH, kNone, "-"},
        {"a header without the close keeps its text", "[{<IP:1.2.3.4", CWSPMessageTag::IP, kText, "1.2.3.4"},
        {"Korean values are bytes like any other", "[{<US:\xea\xb9\x80\xec\xb2\xa0\xec\x88\x98 CN:PC>}]",
         CWSPMessageTag::US, kText, "\xea\xb9\x80\xec\xb2\xa0\xec\x88\x98"},
    };
    // A value ends three characters before the next colon, where the next field's two letters and
    // blank would sit. In "ab:cd" that colon comes only two characters in, so US reads empty,
    // while the last field runs to the end of the header.
    for (const Case& c : cases) {
        CWSPMessageTag tag = Parsed(c.header);
        CString value = "-";
        EXPECT_EQ(tag.GetTag(c.id, &value), c.result) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
    }
}

TEST(WSPMessageTagTest, TitleIsCutByItsLengthField)
{
    struct Case
    {
        const char* what;
        CString title;
        CString expected;
    } cases[] = {
        {"colons and blanks in a title are safe", "a: b TF:c", "a: b TF:c"},
        {"255 bytes are written as ff and read whole", CString(255, 't'), CString(255, 't')},
        {"300 bytes are written as 12c and read as 0x12", CString(300, 't'), CString(18, 't')},
        {"an empty title", "", ""},
    };
    for (const Case& c : cases) {
        CWSPMessageTag writer;
        // TL carries the title's length in hex and is read back as at most two hex digits. So 255
        // is written as ff and read whole, while 300 is written as 12c and read as 12, which is 18
        // bytes.
        writer.AddTag(CWSPMessageTag::TL, static_cast<DWORD>(c.title.size()));
        writer.AddTag(CWSPMessageTag::MT, c.title);
        writer.AddTag(CWSPMessageTag::TF, "0 0 0");
        CWSPMessageTag reader = Parsed(writer.GetMessage());
        CString value;
        EXPECT_EQ(reader.GetTag(CWSPMessageTag::MT, &value), kText) << c.what;
        EXPECT_EQ(value, c.expected) << c.what;
        // The colour after a title holding "TF:" is found inside the title first.
        if (c.title.Find("TF:") < 0) {
            EXPECT_EQ(reader.GetTag(CWSPMessageTag::TF, &value), kText);
            EXPECT_EQ(value, "0 0 0") << c.what;
        }
    }
}

TEST(WSPMessageTagTest, TitleWithoutLengthFieldReadsEmptyAndNeverPastTheText)
{
    CString value = "x";
    // Without a TL field the title reads as empty. With TL:ff, a five-byte title is read only up
    // to the closing marker.
    EXPECT_EQ(Parsed("[{<MT:hello IP:1>}]").GetTag(CWSPMessageTag::MT, &value), kText);
    EXPECT_EQ(value, "");
    EXPECT_EQ(Parsed("[{<TL:ff MT:short>}]").GetTag(CWSPMessageTag::MT, &value), kText);
    EXPECT_EQ(value, "short");
}

TEST(WSPMessageTagTest, FreshAndEmptyCodecsHaveNoTags)
{
    CWSPMessageTag fresh;
    CWSPMessageTag empty = Parsed("");
    // A fresh codec and one given an empty header report no field for any id from 1 to 26.
    for (int id = 1; id <= 26; ++id) {
        EXPECT_FALSE(fresh.HasTag(id)) << id;
        EXPECT_FALSE(empty.HasTag(id)) << id;
    }
    EXPECT_FALSE(empty.HasText("x"));
    CWSPMessageTag ch;
    ch.AddTag(CWSPMessageTag::CH, "1");
    // A header taken from GetMessage and read back still holds its CH field, even though GetTag
    // never gives CH's value.
    ch.SetMessage(ch.GetMessage());
    EXPECT_TRUE(ch.HasTag(CWSPMessageTag::CH));
}
