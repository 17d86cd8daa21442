/*
 * Tests the hyperlink control and its static helpers with the desktop's URL opener swapped for a
 * recorder, so no real browser or program starts. The fixture shows and activates a parent window,
 * sends every open request into m_opened, answers with m_openSucceeds, and puts back the previous
 * opener when it is destroyed. GotoURL is checked for what reaches the opener and what it returns,
 * and GetErrorText for the message each code and address produce. A live control is checked for
 * colours, style flags, mouse and key activation, and the prompt that a CScriptedPrompt records on
 * failure.
 */
#include "controls/HyperLink.h"

#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "platform/ui/ShellOpen.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class HyperLinkTest : public ::testing::Test
{
protected:
    HyperLinkTest()
    {
        // The lambda captures this, so the opener saved in m_oldOpener has to be put back in the
        // destructor before the recorder and its flag go away.
        m_oldOpener = SetUrlOpenerForTesting([this](const QUrl& url) {
            m_opened.push_back(url);
            return m_openSucceeds;
        });
        m_parent.resize(300, 100);
        m_parent.show();
        m_parent.activateWindow();
        // Later focus and keyboard checks depend on the parent being the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_parent));
    }
    ~HyperLinkTest() override { SetUrlOpenerForTesting(m_oldOpener); }

    TempDir m_dir;
    std::vector<QUrl> m_opened;
    bool m_openSucceeds = true;
    UrlOpener m_oldOpener;
    CScriptedPrompt m_prompt;
    // Members are built in declaration order, so m_prompt already exists when m_scopedPrompt binds
    // to it.
    CScopedPrompt m_scopedPrompt{m_prompt};
    QWidget m_parent;
};

} // namespace

TEST_F(HyperLinkTest, GotoURLHandsTheAddressWholeToTheDesktop)
{
    const CString file = m_dir.Path() + "/page one.htm";
    // Creates the file empty so that the local-path case exists on disk, with a space in its name.
    QFile(QString::fromStdString(std::string(file))).open(QIODevice::WriteOnly);
    // The first address carries spaces, quotes, ';' and '&' and must reach the opener as one
    // unchanged QUrl; the expected results are 42 for a hand-off, 2 for the missing-file and empty
    // cases, and 31 when the opener declines.
    const struct
    {
        CString address;
        bool opens;
        int result; // > 32 when opened
        QUrl url;
    } cases[] = {
        {"https://example.org/a b?q=1;rm -rf x&y=\"2\"", true, 42,
         QUrl("https://example.org/a b?q=1;rm -rf x&y=\"2\"")},
        {"mailto:kim@example.org", true, 42, QUrl("mailto:kim@example.org")},
        {file, true, 42, QUrl::fromLocalFile(QString::fromStdString(std::string(file)))},
        {m_dir.Path() + "/missing.htm", true, 2, {}},
        {"file://" + m_dir.Path() + "/missing.htm", true, 2, {}},
        {"", true, 2, {}},
        {"https://example.org/", false, 31, QUrl("https://example.org/")},
    };
    // m_opened is cleared for each case, so it holds only what that single GotoURL call sent; an
    // empty expected url means the opener must not be called at all.
    for (const auto& c : cases) {
        m_opened.clear();
        m_openSucceeds = c.opens;
        EXPECT_EQ(CHyperLink::GotoURL(c.address, 5), c.result) << c.address;
        if (c.url.isEmpty())
            EXPECT_TRUE(m_opened.empty()) << c.address;
        else
            EXPECT_EQ(m_opened, std::vector<QUrl>{c.url}) << c.address;
    }
}

// A missing file says so; an address nothing took names what is missing:
// a web browser for a web address, a program for a file (by its path).
TEST(HyperLinkErrorTest, TheTextSaysWhatIsMissingForWhichAddress)
{
    // A relative path is expected to be resolved against the current directory, so that expected
    // text is built at run time.
    const CString cwd = FromQString(QDir::currentPath());
    const struct
    {
        int code;
        CString address;
        CString text;
    } cases[] = {
        {CHyperLink::kFileNotFound, "/tmp/gone.htm", "The specified file was not found."},
        {CHyperLink::kNoAssociation, "https://example.org/a b",
         "No web browser is set up to open\nhttps://example.org/a b"},
        {CHyperLink::kNoAssociation, "http://example.org/",
         "No web browser is set up to open\nhttp://example.org/"},
        {CHyperLink::kNoAssociation, "/srv/help/Help.htm",
         "No program is set up to open the file\n/srv/help/Help.htm"},
        {CHyperLink::kNoAssociation, "file:///srv/help/Help.htm",
         "No program is set up to open the file\n/srv/help/Help.htm"},
        {CHyperLink::kNoAssociation, "Help/Help.htm",
         "No program is set up to open the file\n" + cwd + "/Help/Help.htm"},
        {CHyperLink::kNoAssociation, "mailto:kim@example.org",
         "No program is set up to open\nmailto:kim@example.org"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHyperLink::GetErrorText(c.code, c.address), c.text) << c.address;
}

TEST_F(HyperLinkTest, ColoursFollowHoverFocusAndVisits)
{
    CHyperLink link(&m_parent);
    link.setGeometry(10, 10, 200, 20);
    link.SetWindowText("Home page");
    link.SetURL("https://example.org/");
    link.show();
    EXPECT_EQ(link.toolTip(), "https://example.org/");
    EXPECT_TRUE(link.font().underline());
    // The control shrinks from its 200x20 geometry to the single-line extent of its text.
    EXPECT_EQ(link.size(), QFontMetrics(link.font()).size(Qt::TextSingleLine, "Home page"))
        << "fitted to its text";
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    // Unvisited links start blue. Hover turns the link red only once StyleUseHover is added,
    // visited links are purple, and a focused link is teal until StyleNoActiveColour is added.
    EXPECT_EQ(link.GetCurrentColour(), RGB(0, 0, 255));

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.GetCurrentColour(), RGB(0, 0, 255)) << "no hover colour unless asked";
    EXPECT_TRUE(link.ModifyLinkStyle(0, CHyperLink::StyleUseHover));
    QApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.GetCurrentColour(), RGB(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);

    link.SetVisited(true);
    EXPECT_EQ(link.GetCurrentColour(), RGB(128, 0, 128));
    link.setFocus();
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(&link, &focusIn);
    EXPECT_EQ(link.GetCurrentColour(), RGB(0, 128, 128));
    EXPECT_TRUE(link.ModifyLinkStyle(0, CHyperLink::StyleNoActiveColour));
    // The link is still focused; with the active colour turned off, SetVisited brings back the
    // visited colour.
    link.SetVisited(true);
    EXPECT_EQ(link.GetCurrentColour(), RGB(128, 0, 128));

    // The first argument removes flags and the second adds them; removing and adding underline in
    // one call is refused.
    EXPECT_FALSE(link.ModifyLinkStyle(CHyperLink::StyleUnderline, CHyperLink::StyleUnderline));
    EXPECT_TRUE(link.ModifyLinkStyle(CHyperLink::StyleUnderline, 0));
    EXPECT_FALSE(link.font().underline());
    EXPECT_TRUE(link.ModifyLinkStyle(0, CHyperLink::StyleNoHandCursor));
    EXPECT_NE(link.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(HyperLinkTest, ClickAndSpaceFollowTheLinkAndAFailureIsReported)
{
    CHyperLink link(&m_parent);
    link.setGeometry(10, 10, 200, 20);
    link.SetURL("https://example.org/");
    link.show();
    EXPECT_EQ(link.text(), "https://example.org/") << "without a text the address shows";

    // By default the link is followed when the button is released; StyleDownClick moves this to
    // the press.
    QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(m_opened.empty()) << "followed when the button comes up";
    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_TRUE(link.GetVisited());
    // The click also focuses the link, and the Space key test that follows relies on that.
    EXPECT_TRUE(link.hasFocus());
    QTest::keyClick(&link, Qt::Key_Space);
    EXPECT_EQ(m_opened.size(), 2u);

    link.ModifyLinkStyle(0, CHyperLink::StyleDownClick);
    QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(m_opened.size(), 3u) << "followed on the button going down";
    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(m_opened.size(), 3u);

    // With the opener refusing, Space raises exactly one prompt: a heading followed by the
    // GetErrorText message, and the link stays unvisited.
    m_openSucceeds = false;
    link.SetVisited(false);
    QTest::keyClick(&link, Qt::Key_Space);
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].text,
              "Can't open link:\n\nNo web browser is set up to open\nhttps://example.org/");
    EXPECT_FALSE(link.GetVisited());
}
