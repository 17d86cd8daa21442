/*
 * Drives CXTabCtrl and CXPageSheet through real widgets and grabbed images: tab placement for each
 * style, how titles are shortened, how selected and plain tabs are drawn, selection by mouse and
 * keys with the notifications sent to the parent, deletion, and how the sheet pairs each tab with
 * a CXPropertyPage. TabWindow hosts one tab control with id 4711 in a dialog and records every
 * code of its Notify signal, so tests can compare exact sequences. SheetWindow puts the sheet
 * between two line edits in an active dialog, so focus tests can see where the keyboard focus
 * lands. Pixel checks count as text anything that is neither kBackground nor one of the four frame
 * colours.
 */
#include "controls/XTabCtrl.h"
#include "controls/XPageSheet.h"
#include "controls/XPropertyPage.h"
#include "platform/ui/QtString.h"
#include "tests/ui/Artifacts.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The control's own fill, which shows behind the last tab, inside unselected bottom tabs and
// around text in the grabs.
const QColor kBackground(106, 151, 171);

// A window holding one tab control, recording the notifications it receives.
struct TabWindow
{
    // Places the control at (10, 10) in a dialog 20 pixels larger, leaving a 10-pixel margin on
    // each side; the default style 0 puts the tabs on top.
    explicit TabWindow(DWORD style = 0, int width = 300, int height = 120)
    {
        window.resize(width + 20, height + 20);
        tabs = new CXTabCtrl;
        tabs->Create(style, CRect(10, 10, 10 + width, 10 + height), &window, 4711);
        // Each notification must carry the id 4711 given to Create; codes keeps their order so
        // tests can compare whole sequences.
        QObject::connect(tabs, &CXTabCtrl::Notify, [this](UINT id, int code) {
            EXPECT_EQ(id, 4711u);
            codes.push_back(code);
        });
        window.show();
    }

    QImage Grab(const QString& artifact) { return SaveArtifact(*tabs, artifact); }

    QDialog window;
    CXTabCtrl* tabs = nullptr;
    std::vector<int> codes;
};

QPoint Centre(const CRect& rect)
{
    // Integer midpoint: for the rectangle (1, 0, 34, 22) this gives (17, 11), well inside the tab
    // for clicks.
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

bool IsFrameOrBackground(QRgb pixel)
{
    // Black, white and the two greys are the frame colours; any other colour that is not the
    // background counts as text.
    const QColor c(pixel);
    return c == kBackground || c == QColor(Qt::white) || c == QColor(Qt::black) ||
           c == QColor(192, 192, 192) || c == QColor(128, 128, 128);
}

// Pixels of text (anything but the background and the four frame colours) inside a rectangle.
int TextPixels(const QImage& image, const CRect& rect)
{
    // The rectangle is half-open: rows top to bottom - 1 and columns left to right - 1.
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (!IsFrameOrBackground(image.pixel(x, y)))
                ++count;
    return count;
}

} // namespace

TEST(XTabCtrlTest, StyleZeroMeansTabsOnTopAndOnlyTabBitsAreKept)
{
    TabWindow top(0);
    // Top tabs are 22 high. The page area is inset 2 pixels from the sides and from the bottom of
    // the 300 by 120 control, and it starts 2 pixels below the strip: (2, 24, 298, 118).
    EXPECT_EQ(top.tabs->GetStyle(), CXTabCtrl::kTabsTop);
    EXPECT_EQ(top.tabs->GetTabHeight(), 22);
    EXPECT_EQ(top.tabs->GetPageRect(), CRect(2, 24, 298, 118));

    // The high bits are dropped and only kTabsBottom is kept. Bottom tabs are 24 high, so the page
    // ends at 120 - 24 - 2 = 94. A control without tabs reports no selection as -1.
    TabWindow bottom(0x50000000 | CXTabCtrl::kTabsBottom);
    EXPECT_EQ(bottom.tabs->GetStyle(), CXTabCtrl::kTabsBottom);
    EXPECT_EQ(bottom.tabs->GetTabHeight(), 24);
    EXPECT_EQ(bottom.tabs->GetPageRect(), CRect(2, 2, 298, 94));
    EXPECT_EQ(bottom.tabs->GetCurSel(), -1);
}

TEST(XTabCtrlTest, TabsTakeTheirNaturalWidthsSideBySideFromXOne)
{
    TabWindow w;
    const QFontMetrics metrics(w.tabs->GetTabFont());
    // AddTab returns the new tab's index; the second argument becomes the tab's data, read back
    // below as 7.
    EXPECT_EQ(w.tabs->AddTab("Member", 7), 0);
    EXPECT_EQ(w.tabs->AddTab("Group"), 1);
    EXPECT_EQ(w.tabs->AddTab(""), 2);
    const CXTabItem* first = w.tabs->GetTab(0);
    const CXTabItem* second = w.tabs->GetTab(1);
    EXPECT_EQ(first->GetX(), 1);
    // Each tab is the width of its text plus 6; the TextPixels boxes below leave 3 pixels on each
    // side for the frame.
    EXPECT_EQ(first->GetWidth(), metrics.horizontalAdvance("Member") + 6);
    EXPECT_EQ(second->GetX(), 1 + first->GetWidth());
    EXPECT_EQ(second->GetWidth(), metrics.horizontalAdvance("Group") + 6);
    EXPECT_EQ(w.tabs->GetTab(2)->GetWidth(), 11) << "an empty title still gets margin + 8";
    EXPECT_EQ(first->GetData(), 7u);
    EXPECT_EQ(w.tabs->GetTabSize(1), CSize(second->GetWidth(), 22));
    // Index -1 asks for the whole row, which is the sum of every tab's width, the empty tab's 11
    // included.
    EXPECT_EQ(w.tabs->GetTabSize(-1).cx, first->GetWidth() + second->GetWidth() + 11);
    EXPECT_EQ(w.tabs->GetTab(3), nullptr);
    // A tab's rectangle runs from its x for its width and spans the full 22-pixel strip height.
    EXPECT_EQ(first->GetRect(), CRect(1, 0, 1 + first->GetWidth(), 22));

    w.tabs->SelectTab(0);
    const QImage image = w.Grab("xtab_top_member_selected");
    // The selected tab stands 2 pixels higher than the others.
    const CRect r = first->GetRect();
    const CRect s = second->GetRect();
    EXPECT_EQ(QColor(image.pixel(r.left + 3, r.top)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(s.left + 3, s.top)), kBackground);
    EXPECT_EQ(QColor(image.pixel(s.left + 3, s.top + 2)), QColor(Qt::white));
    // Right edge of the selected tab: black in the outermost column, grey just inside it.
    EXPECT_EQ(QColor(image.pixel(r.right - 1, r.top + 5)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(r.right - 2, r.top + 5)), QColor(128, 128, 128));
    // Behind the last tab the strip shows the control's own colour.
    EXPECT_EQ(QColor(image.pixel(290, 5)), kBackground);
    // More than 10 non-frame pixels inside the text box show that the title was drawn.
    EXPECT_GT(TextPixels(image, CRect(r.left + 3, r.top + 2, r.right - 3, r.bottom - 1)), 10);
}

TEST(XTabCtrlTest, TabsWiderThanTheControlShareItsWidthAndTheLastTakesTheRest)
{
    // Tabs start at x 1, so a 101-wide control leaves 100 pixels for three tabs: 33 each at 1 to
    // 34 and 34 to 67, with the last taking 67 to 101.
    TabWindow w(0, 101);
    for (const char* title : {"A rather long first title", "Second long title here", "Third long title"})
        w.tabs->AddTab(title);
    ASSERT_EQ(w.tabs->GetTabCount(), 3);
    EXPECT_EQ(w.tabs->GetTab(0)->GetRect(), CRect(1, 0, 34, 22));
    EXPECT_EQ(w.tabs->GetTab(1)->GetRect(), CRect(34, 0, 67, 22));
    EXPECT_EQ(w.tabs->GetTab(2)->GetRect(), CRect(67, 0, 101, 22));

    w.tabs->SelectTab(1);
    const QImage image = w.Grab("xtab_shortened_titles");
    for (int i = 0; i < 3; ++i) {
        const CString shown = w.tabs->GetTab(i)->GetShownText();
        EXPECT_EQ(shown.Right(3), "...") << shown;
        // Text never spills past its tab.
        const CRect r = w.tabs->GetTab(i)->GetRect();
        // The shortened text must fit the tab's width minus its 6 pixels of margin.
        EXPECT_LE(QFontMetrics(w.tabs->GetTabFont()).horizontalAdvance(ToQString(shown)), r.Width() - 6);
        EXPECT_GT(TextPixels(image, CRect(r.left + 3, r.top + 2, r.right - 3, r.bottom - 1)), 10) << i;
    }
}

TEST(XTabCtrlTest, TitlesShortenWithDotsThenLoseTheDotsThenShowNothing)
{
    // A default-constructed control supplies the tab font without being created.
    const QFont font = CXTabCtrl().GetTabFont();
    const QFontMetrics m(font);
    const CString title = "Members";
    struct Case
    {
        int width;
        CString expected;
    };
    // Shortening goes in stages: the full title if it fits, then a cut with three dots, then "M.."
    // and "M" once the dots no longer fit, then nothing once even "M" is too wide.
    const Case cases[] = {
        {m.horizontalAdvance("Members"), "Members"}, {m.horizontalAdvance("Members") - 1, "Memb..."},
        {m.horizontalAdvance("Mem..."), "Mem..."},   {m.horizontalAdvance("M..."), "M..."},
        {m.horizontalAdvance("M.."), "M.."},         {m.horizontalAdvance("M"), "M"},
        {m.horizontalAdvance("M") - 1, ""},          {0, ""},
    };
    for (const Case& c : cases) {
        const CString shown = CXTabItem::ShortenToFit(title, c.width, m);
        EXPECT_LE(m.horizontalAdvance(ToQString(shown)), c.width);
        // Where the cut falls one pixel short of the full width depends on the font's letter
        // widths, so that case only checks the dots.
        if (c.expected == "Memb...")
            EXPECT_EQ(shown.Right(3), "...") << shown;
        else
            EXPECT_EQ(shown, c.expected) << "width " << c.width;
    }
    // Korean titles are cut between characters, never inside one.
    const CString korean = "그룹 구성원 목록";
    // Half the title's width forces a cut inside the multibyte text.
    const CString cut = CXTabItem::ShortenToFit(korean, m.horizontalAdvance(ToQString(korean)) / 2, m);
    EXPECT_EQ(cut.Right(3), "...");
    // Converting to QString and back to UTF-8 reproduces the bytes only if no character was split.
    EXPECT_EQ(ToQString(cut).toUtf8().toStdString(), cut) << "valid UTF-8";
}

TEST(XTabCtrlTest, ATabTooNarrowForOneCharacterShowsNoText)
{
    // Twelve tabs in 60 pixels: 5 pixels each, a 1-pixel text area at most.
    TabWindow w(0, 60);
    // Each "Wide" tab gets far less room than one letter needs, so every tab takes the empty-text
    // stage.
    for (int i = 0; i < 12; ++i)
        w.tabs->AddTab("Wide");
    const QImage image = w.Grab("xtab_too_narrow");
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(w.tabs->GetTab(i)->GetShownText().IsEmpty());
    // The whole strip, 60 by 22, must contain no text pixels at all.
    EXPECT_EQ(TextPixels(image, CRect(0, 0, 60, 22)), 0);
}

TEST(XTabCtrlTest, TabsAlongTheBottomStandAboveTheBottomEdge)
{
    TabWindow w(CXTabCtrl::kTabsBottom, 200, 100);
    w.tabs->AddTab("Member");
    w.tabs->AddTab("Group");
    w.tabs->SelectTab(1);
    const CRect r = w.tabs->GetTab(1)->GetRect();
    // 100 - 24 - 1 = 75: the bottom tab sits one pixel above the control's bottom edge, at 99.
    EXPECT_EQ(r.top, 100 - 24 - 1);
    EXPECT_EQ(r.bottom, 100 - 1);
    const QImage image = w.Grab("xtab_bottom_group_selected");
    // The selected bottom tab is filled with its own blue.
    EXPECT_EQ(QColor(image.pixel(r.left + 4, r.top + 4)), QColor(156, 191, 209));
    // An unselected bottom tab keeps the control's background colour instead of the selected blue.
    const CRect other = w.tabs->GetTab(0)->GetRect();
    EXPECT_EQ(QColor(image.pixel(other.left + 4, other.top + 4)), kBackground);
    // The row just below the selected bottom tab is its black edge.
    EXPECT_EQ(QColor(image.pixel(r.left + 5, r.bottom)), QColor(Qt::black));
}

TEST(XTabCtrlTest, ClicksSelectTabsAndNotifyTheParent)
{
    TabWindow w;
    w.tabs->AddTab("Member");
    w.tabs->AddTab("Group");
    // Clicking tab 1 sends the changing and changed notices before the click notice, in that
    // order.
    QTest::mouseClick(w.tabs, Qt::LeftButton, {}, Centre(w.tabs->GetTab(1)->GetRect()));
    EXPECT_EQ(w.tabs->GetCurSel(), 1);
    EXPECT_EQ(w.codes, (std::vector<int>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));

    // A click on the current tab sends only NM_CLICK; one beside the tabs nothing.
    w.codes.clear();
    QTest::mouseClick(w.tabs, Qt::LeftButton, {}, Centre(w.tabs->GetTab(1)->GetRect()));
    EXPECT_EQ(w.codes, std::vector<int>{NM_CLICK});
    w.codes.clear();
    // (250, 10) is in the strip past the last tab and (20, 80) is in the page area; neither click
    // selects or notifies.
    QTest::mouseClick(w.tabs, Qt::LeftButton, {}, QPoint(250, 10));
    QTest::mouseClick(w.tabs, Qt::LeftButton, {}, QPoint(20, 80));
    EXPECT_EQ(w.tabs->GetCurSel(), 1);
    EXPECT_TRUE(w.codes.empty());
    w.Grab("xtab_clicked_group");
}

TEST(XTabCtrlTest, KeysMoveTheSelectionAndWrapAround)
{
    TabWindow w;
    for (const char* title : {"One", "Two", "Three"})
        w.tabs->AddTab(title);
    w.tabs->SelectTab(0);
    struct Step
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    // Left from the first tab wraps to the last and Right from the last wraps to the first; End,
    // Ctrl+Tab, Ctrl+Shift+Backtab and Home do the same jumps. Each step changes the selection, so
    // each one expects the full three-notice sequence.
    const Step steps[] = {
        {Qt::Key_Left, Qt::NoModifier, 2},     {Qt::Key_Right, Qt::NoModifier, 0},
        {Qt::Key_Right, Qt::NoModifier, 1},    {Qt::Key_End, Qt::NoModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0}, {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_Home, Qt::NoModifier, 0},
    };
    for (const Step& step : steps) {
        w.codes.clear();
        QTest::keyClick(w.tabs, static_cast<Qt::Key>(step.key), step.modifiers);
        EXPECT_EQ(w.tabs->GetCurSel(), step.expected) << "key " << step.key;
        // The selection notices of the command, then the key notice last.
        ASSERT_FALSE(w.codes.empty());
        EXPECT_EQ(w.codes.back(), TCN_KEYDOWN);
        const std::vector<int> selection{TCN_SELCHANGING, TCN_SELCHANGE, TCN_KEYDOWN};
        EXPECT_EQ(w.codes, selection) << "key " << step.key;
    }
    // Keys that are not part of the interface leave everything alone.
    w.codes.clear();
    // An unhandled key sends nothing, not even TCN_KEYDOWN.
    QTest::keyClick(w.tabs, Qt::Key_A);
    EXPECT_TRUE(w.codes.empty());
    EXPECT_EQ(w.tabs->GetCurSel(), 0);
}

TEST(XTabCtrlTest, DeletingTabsNeverLeavesTheSelectionOnARemovedTab)
{
    TabWindow w;
    for (const char* title : {"One", "Two", "Three", "Four"})
        w.tabs->AddTab(title);
    w.tabs->SelectTab(2);
    // Indices past the end or below zero are refused and leave the tabs as they are.
    EXPECT_FALSE(w.tabs->DeleteTab(4));
    EXPECT_FALSE(w.tabs->DeleteTab(-1));

    // Before the current tab: the same tab stays current.
    EXPECT_TRUE(w.tabs->DeleteTab(0));
    // Deleting a tab before the current one moves the current index down from 2 to 1, so "Three"
    // stays selected.
    EXPECT_EQ(w.tabs->GetCurSel(), 1);
    EXPECT_EQ(w.tabs->GetTab(1)->GetTitle(), "Three");
    // The current tab: its successor takes over; the last one: its predecessor.
    EXPECT_TRUE(w.tabs->DeleteTab(1));
    EXPECT_EQ(w.tabs->GetTab(w.tabs->GetCurSel())->GetTitle(), "Four");
    // With "Two" and "Four" left and "Four" current at 1, deleting the last tab moves the
    // selection back to 0.
    EXPECT_TRUE(w.tabs->DeleteTab(1));
    EXPECT_EQ(w.tabs->GetCurSel(), 0);
    EXPECT_EQ(w.tabs->GetTab(0)->GetTitle(), "Two");
    EXPECT_EQ(w.tabs->GetTab(0)->GetX(), 1) << "laid out again";
    EXPECT_TRUE(w.tabs->DeleteTab(0));
    // Deleting the only tab leaves no selection, -1.
    EXPECT_EQ(w.tabs->GetCurSel(), -1);
    // Keys on an empty strip do nothing (and do not crash).
    QTest::keyClick(w.tabs, Qt::Key_Right);
    EXPECT_EQ(w.tabs->GetCurSel(), -1);
    w.Grab("xtab_empty");
}

namespace {

// A page with one edit, as the buddy window's pages hold their lists.
class EditPage : public CXPropertyPage
{
public:
    // The id is passed to CXPropertyPage; the sheet test expects 424 to be titled "Member" and 422
    // "Group".
    EditPage(UINT id, QWidget* sheet) : CXPropertyPage(id, sheet) {}
    QLineEdit* edit = nullptr;

protected:
    BOOL OnInitDialog() override
    {
        // The edit exists only once OnInitDialog has run; tests reach it only after AddPage.
        edit = new QLineEdit(this);
        edit->setGeometry(10, 10, 120, 22);
        return TRUE;
    }
};

struct SheetWindow
{
    // Creation order gives the dialog its focus chain: before, then the sheet, then after. The
    // pages get the sheet as parent but are only added by each test. Waiting for activation lets
    // the focus calls take effect.
    SheetWindow()
    {
        window.resize(320, 220);
        before = new QLineEdit(&window);
        before->setGeometry(10, 5, 100, 20);
        sheet = new CXPageSheet;
        sheet->Create(0, CRect(10, 30, 310, 180), &window, 400);
        after = new QLineEdit(&window);
        after->setGeometry(10, 190, 100, 20);
        member = new EditPage(424, sheet);
        group = new EditPage(422, sheet);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QDialog window;
    QLineEdit* before = nullptr;
    CXPageSheet* sheet = nullptr;
    QLineEdit* after = nullptr;
    EditPage* member = nullptr;
    EditPage* group = nullptr;
};

} // namespace

TEST(XPageSheetTest, PagesAreTitledFromTheirTemplateAndShownOneAtATime)
{
    SheetWindow w;
    EXPECT_EQ(w.member->GetTitle(), "Member");
    ASSERT_NE(w.sheet->AddPage(w.member), nullptr);
    ASSERT_NE(w.sheet->AddPage(w.group), nullptr);
    // Adding a page that is already in the sheet returns null; a plain AddTab on a sheet is
    // refused with -1, so tabs and pages stay paired.
    EXPECT_EQ(w.sheet->AddPage(w.group), nullptr) << "a page goes into a sheet once";
    EXPECT_EQ(w.sheet->AddTab("Stray"), -1);
    EXPECT_EQ(w.sheet->GetTabCount(), 2);
    EXPECT_EQ(w.sheet->GetTab(1)->GetTitle(), "Group");

    // The page added last is selected and shown, on the page area.
    EXPECT_EQ(w.sheet->GetCurSel(), 1);
    EXPECT_EQ(w.sheet->GetCurPage(), w.group);
    EXPECT_TRUE(w.group->isVisible());
    EXPECT_FALSE(w.member->isVisible());
    // The shown page fills exactly the sheet's page area.
    EXPECT_EQ(CRect(w.group->geometry()), w.sheet->GetPageRect());
    SaveArtifact(w.window, "xsheet_group_page");

    QTest::mouseClick(w.sheet, Qt::LeftButton, {}, Centre(w.sheet->GetTab(0)->GetRect()));
    EXPECT_TRUE(w.member->isVisible());
    EXPECT_FALSE(w.group->isVisible());
    EXPECT_EQ(w.sheet->GetCurPage(), w.member);
    SaveArtifact(w.window, "xsheet_member_page");

    // A 260 by 140 sheet gives the page area (2, 24, 258, 138). Both pages, the hidden one
    // included, are resized to it.
    w.sheet->resize(260, 140);
    EXPECT_EQ(CRect(w.member->geometry()), CRect(2, 24, 258, 138));
    EXPECT_EQ(CRect(w.group->geometry()), CRect(2, 24, 258, 138));
    EXPECT_EQ(w.sheet->GetPage(2), nullptr);
}

TEST(XPageSheetTest, KeyboardFocusGoesOnlyIntoTheShownPage)
{
    SheetWindow w;
    w.sheet->AddPage(w.member);
    w.sheet->AddPage(w.group);
    w.sheet->SelectTab(0);

    // Down from the strip: into the shown page, never the hidden one before it.
    w.sheet->SelectTab(1);
    w.sheet->setFocus();
    // Down and Ctrl+Up from the strip both land in the shown group page's edit, skipping the
    // hidden member page.
    QTest::keyClick(w.sheet, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.group->edit);
    w.sheet->setFocus();
    QTest::keyClick(w.sheet, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.group->edit);

    // Tab and Shift+Tab leave the control for the window's neighbours.
    w.sheet->setFocus();
    // Tab and Shift+Backtab leave the sheet for the dialog's next and previous edits.
    QTest::keyClick(w.sheet, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.after);
    w.sheet->setFocus();
    QTest::keyClick(w.sheet, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.before);

    // Switching away from a page that holds the focus takes the focus out of it.
    w.group->edit->setFocus();
    // Left moves the selection from Group to Member while the group's edit holds the focus.
    QTest::keyClick(w.sheet, Qt::Key_Left);
    EXPECT_FALSE(w.group->isVisible());
    EXPECT_FALSE(w.group->isAncestorOf(QApplication::focusWidget()));
    SaveArtifact(w.window, "xsheet_focus_after_switch");
}

TEST(XPageSheetTest, DeletingThePageTabShowsTheNeighbourAndKeepsPagesInStep)
{
    SheetWindow w;
    w.sheet->AddPage(w.member);
    w.sheet->AddPage(w.group);
    w.sheet->SelectTab(0);
    w.member->edit->setFocus();

    // Deleting tab 0 while the member page holds focus: the group page takes index 0 and is shown,
    // and the focus moves out of the hidden page.
    EXPECT_TRUE(w.sheet->DeleteTab(0));
    EXPECT_EQ(w.sheet->GetTabCount(), 1);
    EXPECT_EQ(w.sheet->GetCurSel(), 0);
    EXPECT_EQ(w.sheet->GetPage(0), w.group);
    EXPECT_EQ(w.sheet->GetCurPage(), w.group);
    EXPECT_TRUE(w.group->isVisible());
    EXPECT_FALSE(w.member->isVisible());
    EXPECT_FALSE(w.member->isAncestorOf(QApplication::focusWidget()));

    // Deleting the last tab leaves no current page and hides the group page.
    EXPECT_TRUE(w.sheet->DeleteTab(0));
    EXPECT_EQ(w.sheet->GetCurPage(), nullptr);
    EXPECT_FALSE(w.group->isVisible());
    SaveArtifact(w.window, "xsheet_all_pages_removed");
}

TEST(XPageSheetTest, EnterAndEscapeInAPageCloseNeitherThePageNorTheWindow)
{
    SheetWindow w;
    w.sheet->AddPage(w.member);
    w.member->edit->setFocus();
    // Escape, Return and Enter reach the page's edit. The visibility checks show that nothing
    // closed, and a result of 0 rules out an accept.
    QTest::keyClick(w.member->edit, Qt::Key_Escape);
    QTest::keyClick(w.member->edit, Qt::Key_Return);
    QTest::keyClick(w.member->edit, Qt::Key_Enter);
    EXPECT_TRUE(w.window.isVisible());
    EXPECT_TRUE(w.member->isVisible());
    EXPECT_EQ(w.window.result(), 0);
    EXPECT_EQ(w.member->result(), 0);
}
