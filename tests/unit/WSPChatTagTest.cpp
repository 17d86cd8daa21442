/*
 * Checks how CWSPChatTag writes and reads a chat line: a prefix between "[{<" and ">}]" holding
 * MI, MV, ML (the text length, three columns wide), FC (three colour numbers) and FS, followed by
 * the text. The tests cover a round trip, a four-digit length that stops the reading of later
 * fields, the cutting of long text to 999 bytes without splitting a multibyte character, lines
 * missing a marker, and markers that appear inside the text.
 */
#include "core/WSPChatTag.h"

#include <gtest/gtest.h>

TEST(WSPChatTagTest, PrefixCarriesKindLengthColourAndSize)
{
    CWSPChatTag tag;
    tag.SetMV(100);
    tag.SetFontColor(RGB(255, 0, 0));
    tag.SetFontSize(9);
    const CString line = tag.MakeTaggedText("hi");
    EXPECT_EQ(line, "[{<MI:01 MV:100 ML:  2 FC:255   0   0 FS:  9>}]hi");

    CWSPChatTag reader;
    reader.ParseTaggedText(line);
    EXPECT_EQ(reader.GetMV(), 100);
    EXPECT_EQ(reader.GetText(), "hi");
    // RGB(255, 0, 0) reads back as 0x0000FF because RGB puts red in the low byte.
    EXPECT_EQ(reader.GetFontColor(), 0x0000FFu);
    EXPECT_EQ(reader.GetFontSize(), 9);
}

TEST(WSPChatTagTest, LengthsOfFourDigitsStopTheScan)
{
    CWSPChatTag previous;
    previous.SetFontColor(RGB(1, 2, 3));
    previous.SetFontSize(12);
    CWSPChatTag reader;
    reader.ParseTaggedText(previous.MakeTaggedText("x"));

    // A line written elsewhere with a four-digit length.
    const CString line = "[{<MI:01 MV:101 ML:1000 FC:  9   9   9 FS: 20>}]" + CString(1000, 'a');
    // ML:1000 overflows the three-column field, so the length is read as 100, and FC and FS keep
    // the values taken from the previous line.
    reader.ParseTaggedText(line);
    EXPECT_EQ(reader.GetMV(), 101);
    EXPECT_EQ(reader.GetText(), CString(100, 'a'));
    EXPECT_EQ(reader.GetFontColor(), RGB(1, 2, 3));
    EXPECT_EQ(reader.GetFontSize(), 12);
}

TEST(WSPChatTagTest, LongLinesAreCutToTheLengthFieldOnACharacterBoundary)
{
    const CString hangul = "\xea\xb0\x80"; // one character, three bytes
    struct Case
    {
        CString text;
        CString sent;
    } const cases[] = {
        {CString(999, 'a'), CString(999, 'a')},
        {CString(1000, 'a'), CString(999, 'a')},
        {CString(998, 'a') + hangul, CString(998, 'a')},
        {CString(996, 'a') + hangul + "b", CString(996, 'a') + hangul},
    };
    // 999 bytes pass whole and 1000 are cut to 999. A three-byte character that would end past
    // byte 999 (998 + 3) is dropped whole, while 996 + 3 = 999 keeps it and drops the final b.
    for (const Case& c : cases) {
        CWSPChatTag writer;
        writer.SetFontColor(RGB(9, 8, 7));
        writer.SetFontSize(20);
        const CString line = writer.MakeTaggedText(c.text);
        EXPECT_NE(line.Find(StringFormat("ML:%3u ", static_cast<unsigned>(c.sent.size()))), -1);
        CWSPChatTag reader;
        reader.ParseTaggedText(line);
        EXPECT_EQ(reader.GetText(), c.sent) << c.text.size();
        EXPECT_EQ(reader.GetFontColor(), RGB(9, 8, 7));
        EXPECT_EQ(reader.GetFontSize(), 20);
    }
}

TEST(WSPChatTagTest, LinesWithoutBothMarkersChangeNothing)
{
    CWSPChatTag reader;
    reader.ParseTaggedText("[{<MI:01 MV:101 ML:  2 FC:  1   2   3 FS:  9>}]ok");
    // Each of these lines lacks the opening marker, the closing marker or both, so the text and MV
    // from the previous line stay.
    for (const char* line : {"no markers", "[{<MI:01 MV:100 ML:  2", "MV:100>}]xx", ""}) {
        reader.ParseTaggedText(line);
        EXPECT_EQ(reader.GetText(), "ok") << line;
        EXPECT_EQ(reader.GetMV(), 101) << line;
    }
}

TEST(WSPChatTagTest, MarkersInsideTheTextAreText)
{
    CWSPChatTag writer;
    const CString text = "a>}]b[{<c";
    CWSPChatTag reader;
    // The prefix's own closing marker comes before the text, so the markers inside the text are
    // read back as text.
    reader.ParseTaggedText(writer.MakeTaggedText(text));
    EXPECT_EQ(reader.GetText(), text);
    // A length larger than what follows takes what there is.
    reader.ParseTaggedText("[{<MI:01 MV:100 ML: 50 FC:  0   0   0 FS:  9>}]short");
    EXPECT_EQ(reader.GetText(), "short");
}
