/*
 * Checks the chat display controls: the transcript control CRichEditEx, the log control CChatMain,
 * and the coloured label and edit line. The transcript tests cover per-append colour, size and
 * weight, refusing typed edits while the keys still select and copy, and trimming the oldest lines
 * to a bound. Trimming happens when the control scrolls, or stays within a held-lines bound when
 * it is never shown. The log test checks the same refusal of editing keys and trimming at scroll.
 * The helpers read one character's format, append numbered lines, and read the first block, where
 * trimming shows.
 */
#include "Artifacts.h"

#include "controls/ChatMain.h"
#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "controls/RichEditEx.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// Returns the format of the character at position, which must lie inside the document.
QTextCharFormat FormatAt(QTextDocument* document, int position)
{
    QTextCursor cursor(document);
    cursor.setPosition(position + 1); // the format of the character before the cursor
    return cursor.charFormat();
}

template <typename Control> void FillLines(Control& control, int count)
{
    for (int i = 1; i <= count; ++i)
        control.AppendText(CString("line ") + CString(std::to_string(i).c_str()) + "\r\n");
}

// The first block is where trimming shows, as the oldest line is dropped.
template <typename Control> QString FirstLine(Control& control)
{
    return control.document()->firstBlock().text();
}

TEST(RichEditExTest, AppendedTextKeepsItsOwnColourSizeAndWeight)
{
    CRichEditEx edit;
    edit.resize(300, 120);
    const COLORREF red = RGB(200, 0, 0);
    const COLORREF blue = RGB(0, 0, 200);
    // The size argument is in twentieths of a point: 200 gives 10 pt and 300 gives 15 pt, as the
    // checks below show.
    edit.AppendText("Ann :", &red, 200, TRUE);
    edit.AppendText(" hello\r\n", &blue, 300, FALSE);
    edit.AppendText("Bob :", &blue, 200, TRUE);

    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Ann : hello\nBob :"));
    // Position 0 is in "Ann :", 7 is the "e" of " hello", and 12 is the "B" of "Bob :" after the
    // 12 characters "Ann : hello\n".
    const QTextCharFormat first = FormatAt(edit.document(), 0);
    const QTextCharFormat second = FormatAt(edit.document(), 7);
    const QTextCharFormat third = FormatAt(edit.document(), 12);
    EXPECT_EQ(first.foreground().color(), ToQColor(red));
    EXPECT_EQ(first.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(first.fontPointSize(), 10.0);
    EXPECT_EQ(second.foreground().color(), ToQColor(blue));
    EXPECT_EQ(second.fontWeight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(second.fontPointSize(), 15.0);
    EXPECT_EQ(third.foreground().color(), ToQColor(blue));
    EXPECT_FALSE(first.fontUnderline());
}

TEST(RichEditExTest, TypingIntoTheTranscriptChangesNothing)
{
    CRichEditEx edit;
    const COLORREF black = 0;
    edit.AppendText("kept\r\n", &black, 180, FALSE);
    edit.show();
    edit.setFocus();
    // Typing, Backspace and Return all leave the text as appended.
    QTest::keyClicks(&edit, "abc");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("kept\n"));
}

// Dragging with the mouse selects nothing, but the keys select and copy.
TEST(RichEditExTest, KeysSelectAndCopyWhileDraggingSelectsNothing)
{
    CRichEditEx edit;
    edit.resize(300, 120);
    const COLORREF black = 0;
    edit.AppendText("Ann : hello\r\nBob : hi\r\n", &black, 180, FALSE);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QWidget* view = edit.viewport();
    const QPoint from = edit.cursorRect(QTextCursor(edit.document())).center();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, from + QPoint(120, 20));
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(120, 20));
    // Neither the drag nor the double click leaves a selection, and focus stays on the control.
    QTest::mouseDClick(view, Qt::LeftButton, {}, from + QPoint(10, 0));
    EXPECT_FALSE(edit.textCursor().hasSelection());
    EXPECT_TRUE(edit.hasFocus());

    // Seeded so the checks below show that Ctrl+C really wrote to the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(edit.textCursor().selectedText(), QStringLiteral("Ann"));
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Ann"));
    SaveArtifact(edit, QStringLiteral("rich_edit_ex_key_selection"));

    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    // Copying turns the appended "\r\n" breaks into "\n".
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Ann : hello\nBob : hi\n"));
    // Still nothing typed in.
    QTest::keyClicks(&edit, "x");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Ann : hello\nBob : hi\n"));
}

// A long transcript loses its oldest line when it scrolls, never when text is appended.
TEST(RichEditExTest, OverFullTranscriptDropsItsFirstLineAtTheNextScroll)
{
    CRichEditEx edit;
    edit.resize(300, 100);
    edit.show();
    const COLORREF black = 0;
    // kMaxLines + 1 lines, so that 151 lines stand before any scroll.
    for (int i = 1; i <= CRichEditEx::kMaxLines + 1; ++i)
        edit.AppendText(CString("line ") + CString(std::to_string(i).c_str()) + "\r\n", &black, 180, FALSE);
    ASSERT_EQ(edit.GetLineCount(), 151);
    EXPECT_EQ(FirstLine(edit), QStringLiteral("line 1"));

    // Scrolling to the caret is what drops the oldest line, bringing the count back to 150.
    edit.ScrollToCaret();
    EXPECT_EQ(edit.GetLineCount(), 150);
    EXPECT_EQ(FirstLine(edit), QStringLiteral("line 2"));
    EXPECT_EQ(edit.document()->lastBlock().previous().text(), QStringLiteral("line 151"));

    // At 150 lines a scroll leaves it alone.
    edit.verticalScrollBar()->setValue(0);
    EXPECT_EQ(edit.GetLineCount(), 150);
    SaveArtifact(edit, QStringLiteral("rich_edit_ex_trimmed"));
}

// Every line break is a line of the transcript: lines of nothing but breaks
// stay only as far as the bound, and what came last stays. A transcript that
// is not shown, and so never scrolls, still holds a bounded number of lines.
TEST(RichEditExTest, LinesOfManyBreaksStayWithinTheBoundAtEachScroll)
{
    for (const bool shown : {true, false}) {
        // A control that is never shown never scrolls, so it is held instead to kMaxHeldLines.
        const int bound = shown ? CRichEditEx::kMaxLines : CRichEditEx::kMaxHeldLines;
        CRichEditEx edit;
        edit.resize(300, 100);
        if (shown)
            edit.show();
        const COLORREF black = 0;
        CString breaks;
        // With 499 breaks, each message adds 500 lines, so 20 messages add about 10000 lines, far
        // past either bound.
        for (int i = 0; i < 499; ++i)
            breaks += "\r\n";
        for (int line = 1; line <= 20; ++line) {
            edit.AppendText("Mallory :", &black, 200, TRUE);
            edit.AppendText(" " + breaks + CString("line ") + CString(std::to_string(line).c_str()) + "\r\n",
                            &black, 200, FALSE);
            edit.ScrollToCaret();
            // The bound holds after every message, not only at the end.
            ASSERT_LE(edit.GetLineCount(), bound) << "shown " << shown << ", line " << line;
        }
        if (shown) {
            EXPECT_EQ(edit.GetLineCount(), CRichEditEx::kMaxLines);
        }
        // The last message survives trimming even though each one alone is longer than the bound.
        EXPECT_EQ(edit.document()->lastBlock().previous().text(), QStringLiteral("line 20"));
    }
}

// A full transcript of lines in the largest size, as a flood brings them:
// appending one more lays out the new line and the line that becomes the
// first, never every line again (which made each line of a flood cost the
// whole transcript). A line laid out again gets its first line placed anew;
// one only moved keeps the place marked here.
TEST(RichEditExTest, AppendingToAFullTranscriptLaysOutOnlyTheNewText)
{
    CRichEditEx edit;
    edit.resize(332, 272);
    edit.show();
    const COLORREF red = RGB(255, 80, 80);
    CString words;
    for (int i = 0; i < 20; ++i)
        words += "look at me ";
    const auto appendLine = [&] {
        edit.AppendText("Mallory :", &red, 200, TRUE);
        // A size of 800 is 40 pt, the largest size, so each line wraps into many layout lines.
        edit.AppendText(" " + words + "\r\n", &red, 800, FALSE);
        edit.ScrollToCaret();
    };
    // One past the bound, so the transcript is already full and trimming before the marking
    // starts.
    for (int i = 0; i <= CRichEditEx::kMaxLines; ++i)
        appendLine();
    ASSERT_EQ(edit.GetLineCount(), CRichEditEx::kMaxLines);

    // No real layout puts a first line at x = 1000, so a block whose first line sits there has not
    // been laid out since it was marked.
    constexpr qreal kMark = 1000;
    // Counts the blocks still at the mark and, when mark is true, moves every block's first line
    // there again for the next round.
    const auto markedBlocks = [&](bool mark) {
        int marked = 0;
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
            if (block.layout()->lineCount() == 0)
                continue;
            QTextLine first = block.layout()->lineAt(0);
            if (first.x() == kMark)
                ++marked;
            if (mark)
                first.setPosition(QPointF(kMark, first.y()));
        }
        return marked;
    };
    markedBlocks(true);
    for (int i = 0; i < 5; ++i) {
        const int before = edit.document()->blockCount();
        appendLine();
        ASSERT_EQ(edit.GetLineCount(), CRichEditEx::kMaxLines);
        // The new line and the one that became the first are laid out; the
        // rest keep their mark.
        EXPECT_GE(markedBlocks(true), before - 3) << "line " << i;
    }
}

TEST(ChatMainTest, KeysThatWouldEditChangeNothingButCopyWorks)
{
    CChatMain log;
    log.resize(300, 120);
    log.AppendText("first\r\nsecond");
    log.show();
    log.setFocus();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));

    struct KeyCase
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Covers typing, deleting, Return, paste, cut, Space and undo.
    const KeyCase keys[] = {{Qt::Key_A, Qt::NoModifier},      {Qt::Key_Backspace, Qt::NoModifier},
                            {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier},
                            {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                            {Qt::Key_Space, Qt::NoModifier},  {Qt::Key_Z, Qt::ControlModifier}};
    for (const KeyCase& k : keys) {
        // Everything is selected first, so any key that did edit would replace or remove the whole
        // text.
        QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier); // everything selected
        QTest::keyClick(&log, k.key, k.modifiers);
        EXPECT_EQ(log.toPlainText(), QStringLiteral("first\nsecond")) << "key " << k.key;
    }

    QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first\nsecond"));
}

TEST(ChatMainTest, OverFullLogDropsItsFirstLineAtTheNextScroll)
{
    CChatMain log;
    log.resize(300, 100);
    log.show();
    FillLines(log, CChatMain::kMaxLines + 1);
    ASSERT_EQ(log.GetLineCount(), 151);
    EXPECT_EQ(FirstLine(log), QStringLiteral("line 1"));

    // Scrolling to the bottom drops the oldest of the 151 lines, as in the transcript.
    log.verticalScrollBar()->setValue(log.verticalScrollBar()->maximum());
    EXPECT_EQ(log.GetLineCount(), 150);
    EXPECT_EQ(FirstLine(log), QStringLiteral("line 2"));
}

// The coloured label and edit line paint their own background and text colours.
TEST(ColorControlsTest, PaintTheirBackgroundAndTakeTheirFont)
{
    QWidget window;
    window.resize(220, 70);
    auto* banner = new CColorStatic(&window);
    banner->setGeometry(10, 10, 200, 16);
    banner->setText(QStringLiteral("- A BANNER -"));
    banner->setAlignment(Qt::AlignCenter);
    // The last two arguments are the text colour and the background. The pixel checks below find
    // white inside the banner and the mint colour inside the edit line.
    banner->SetAttributes("Arial", 10, RGB(0, 0, 0), RGB(255, 255, 255));
    auto* edit = new CColorEdit(&window);
    edit->setGeometry(10, 40, 200, 20);
    edit->SetAttributes("Sans", 12, RGB(0, 0, 0), RGB(200, 255, 236));
    window.show();

    const QImage image = SaveArtifact(window, QStringLiteral("color_controls"));
    EXPECT_EQ(image.pixelColor(12, 12), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(200, 50), QColor(200, 255, 236));
    // The size given is a pixel size, and the banner's font is bold until SetBold(FALSE).
    EXPECT_EQ(banner->font().pixelSize(), 10);
    EXPECT_TRUE(banner->font().bold());
    EXPECT_EQ(edit->font().pixelSize(), 12);

    edit->SetBkColor(RGB(0, 0, 255));
    // Read from the edit line's own grab, so the coordinates are its own: 190,10 lies inside its
    // 200 by 20 area.
    EXPECT_EQ(edit->grab().toImage().pixelColor(190, 10), QColor(0, 0, 255));
    banner->SetBold(FALSE);
    EXPECT_FALSE(banner->font().bold());
}

} // namespace
