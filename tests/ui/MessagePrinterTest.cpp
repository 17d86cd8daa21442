/*
 * Prints a message through CMessagePrinter::Print into a PDF file that a scripted printer prompt
 * chooses, then pulls the text back out with PdfText. Each case checks the page count, the From
 * and To lines, and that every title and body word comes back whole, however the layout wrapped or
 * broke it.
 */
#include "PdfText.h"

#include "app/MessagePrinter.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

#include <QFont>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Words "w1 w2 ... wn" on one line, or on n lines.
CString Words(int count, const char* separator)
{
    // For example, Words(3, " ") gives "w1 w2 w3".
    CString text;
    for (int i = 1; i <= count; ++i)
        text += StringFormat("%sw%d", i == 1 ? "" : separator, i);
    return text;
}

} // namespace

TEST(MessagePrinterTest, EveryPartOfTheMessageReachesPaperHoweverLong)
{
    struct Case
    {
        const char* what;
        CString title;
        CString body;
        int wordsInBody; // every "w<n>" up to this must be printed
        int minPages;
        int maxPages;
    } cases[] = {
        {"a short message on one page", "hello", "first line\r\nsecond line", 0, 1, 1},
        {"an empty title and body", "", "", 0, 1, 1},
        {"a long line wraps instead of running off the edge", "t", Words(400, " "), 400, 1, 1},
        {"a long body goes on to further pages", "t", Words(200, "\r\n"), 200, 3, 5},
        {"a word wider than the column is broken, not cut", "t", CString(600, 'x') + " w1", 1, 1, 1},
        {"a title longer than its box pushes the body down", Words(120, " "), "body after", 0, 1, 1},
    };
    TempDir dir;
    CScriptedPrompt prompt;
    CScopedPrompt scoped(prompt);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes its own file, print0.pdf to print5.pdf, so one result can not be
        // mistaken for another.
        const CString pdf = dir.Path() + StringFormat("/print%d.pdf", n++);
        // The printer question is answered with this path, so output goes to the file and not to a
        // device.
        prompt.AnswerPrinter(pdf);
        ASSERT_TRUE(CMessagePrinter::Print(nullptr, "My message", QFont(QStringLiteral("Monospace")),
                                           {"sender name", "recipient", c.title, c.body}));
        const QString text = PdfText(ToQString(pdf));
        const int pages = PdfPages(text);
        EXPECT_GE(pages, c.minPages) << text.toStdString();
        EXPECT_LE(pages, c.maxPages) << text.toStdString();
        EXPECT_TRUE(text.contains("From : sender name")) << text.toStdString();
        EXPECT_TRUE(text.contains("To : recipient")) << text.toStdString();
        // Every word of the title and body comes back, each whole.
        QString printed = text;
        // Line breaks added by wrapping become single spaces, so the title and short body can be
        // matched as one string.
        printed.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        EXPECT_TRUE(printed.contains("Title : " + ToQString(c.title).simplified())) << text.toStdString();
        if (c.wordsInBody == 0) {
            EXPECT_TRUE(printed.contains(ToQString(c.body).simplified())) << text.toStdString();
        }
        for (int w = 1; w <= c.wordsInBody; ++w)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("\\bw%1\\b").arg(w)).match(text).hasMatch())
                << "w" << w << " missing";
        // Only for the body that starts with 600 x's: every other character is removed and exactly
        // 600 must remain, so the broken word lost nothing.
        if (c.body.Find(CString(600, 'x')) == 0) {
            EXPECT_EQ(QString(text).remove(QRegularExpression(QStringLiteral("[^x]"))).size(), 600);
        }
    }
    // Every scripted printer answer was used, one per case.
    EXPECT_EQ(prompt.Unanswered(), 0);
}

TEST(MessagePrinterTest, ACancelledPrintDialogPrintsNothing)
{
    CScriptedPrompt prompt;
    CScopedPrompt scoped(prompt);
    // An empty path answers the printer dialog as cancelled, so Print returns false after asking
    // once.
    prompt.AnswerPrinter("");
    EXPECT_FALSE(CMessagePrinter::Print(nullptr, "My message", QFont(), {"a", "b", "c", "d"}));
    ASSERT_EQ(prompt.Questions().size(), 1u);
    EXPECT_EQ(prompt.Questions()[0].kind, CScriptedPrompt::Kind::Printer);
}
