/*
 * Tests CDirDialog in two ways. The first answers the folder question through a scripted prompt
 * and checks what DoBrowse asks and which answers it refuses. The second installs the real dialog
 * prompt, waits for the modal CFolderDialog from a zero-delay timer while DoBrowse runs, and
 * drives its tree with keys. CPickyDirDialog's SelChanged decides which folders may be chosen and
 * sets the status text for the others. Folders are made in a TempDir for each test.
 */
#include "controls/DirDialog.h"
#include "platform/ui/DialogPrompt.h"
#include "platform/ui/FolderDialog.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

// Takes only folders whose name ends in "ok".
class CPickyDirDialog : public CDirDialog
{
public:
    // Right(2) looks only at the last two characters: ".../beta-ok" passes, while ".../alpha" and
    // ".../root" get the status text.
    BOOL SelChanged(const CString& path, CString& status) override
    {
        if (path.Right(2) == "ok")
            return TRUE;
        status = "not this one";
        return FALSE;
    }
};

// create_directories returns false when it creates nothing, so a name that already exists fails. A
// failed ASSERT here returns from this helper only, not from the test.
void MakeFolders(const TempDir& dir, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        ASSERT_TRUE(std::filesystem::create_directories((dir / name).c_str())) << name;
}

// Runs DoBrowse over the real picker; drive works on the picker while it is
// open, and whatever it leaves open is cancelled.
BOOL BrowseWith(CDirDialog& picker, const std::function<void(CFolderDialog&)>& drive)
{
    // The real prompt is in place while scope lives, so DoBrowse shows the actual folder picker.
    CDialogPrompt real;
    CScopedPrompt scope(real);
    // The timer fires only once an event loop runs, which is the modal loop inside DoBrowse. drive
    // is captured by reference and stays valid because BrowseWith does not return before DoBrowse.
    QTimer::singleShot(0, [&drive] {
        CFolderDialog* dialog = nullptr;
        Eventually([&dialog] {
            dialog = qobject_cast<CFolderDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        });
        ASSERT_NE(dialog, nullptr) << "no folder picker came up";
        drive(*dialog);
        // Rejecting a picker that drive left open ends the modal loop, so DoBrowse returns FALSE.
        if (dialog->isVisible())
            dialog->reject();
    });
    return picker.DoBrowse(nullptr);
}

QTreeView& Tree(CFolderDialog& dialog)
{
    // Dereferenced without a check; the first QTreeView found is taken as the folder tree.
    return *dialog.findChild<QTreeView*>();
}

QPushButton& OkButton(CFolderDialog& dialog)
{
    return *dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

// Waits until the subfolders of the folder selected are listed, then opens it.
bool ExpandSelected(CFolderDialog& dialog, int subfolders)
{
    QTreeView& tree = Tree(dialog);
    // Subfolders are listed after the selection appears, so Key_Right is sent only once the
    // current row has the expected count.
    if (!Eventually([&] { return tree.model()->rowCount(tree.currentIndex()) == subfolders; }))
        return false;
    QTest::keyClick(&tree, Qt::Key_Right);
    return tree.isExpanded(tree.currentIndex());
}

} // namespace

TEST(DirDialogTest, AFolderChosenThroughThePromptIsTakenAndAnythingElseLeavesThePath)
{
    TempDir dir;
    MakeFolders(dir, {"root/ok", "root/no", "outside-ok"});
    CScriptedPrompt prompt;
    CScopedPrompt scope(prompt);

    CPickyDirDialog picker;
    picker.SetTitle("Select down folder");
    picker.SetRoot(dir / "root");
    // The trailing slash and spaces must be dropped, as the initialFolder check below shows.
    picker.SetSelDir(dir.Path() + "/root/ok/  ");
    picker.SetStatusText(TRUE);
    prompt.AnswerFolder(dir / "root/ok");
    EXPECT_TRUE(picker.DoBrowse(nullptr));
    EXPECT_EQ(picker.GetPath(), dir / "root/ok");
    ASSERT_EQ(prompt.Questions().size(), 1u);
    const CFolderRequest& asked = prompt.Questions()[0].folder;
    EXPECT_EQ(asked.title, "Select down folder");
    EXPECT_EQ(asked.root, dir / "root");
    EXPECT_EQ(asked.initialFolder, dir / "root/ok");
    EXPECT_TRUE(asked.statusText);

    // Each answer must be refused and leave the path chosen before. The ".." case names a path
    // under the root as text but lands outside it.
    const struct
    {
        const char* what;
        CString answer;
    } refused[] = {
        {"cancel", ""},
        {"no folder", dir / "root/missing-ok"},
        {"outside the root", dir / "outside-ok"},
        {"above the root by ..", dir / "root/../outside-ok"},
        {"refused by SelChanged", dir / "root/no"},
    };
    for (const auto& c : refused) {
        prompt.AnswerFolder(c.answer);
        EXPECT_FALSE(picker.DoBrowse(nullptr)) << c.what;
        EXPECT_EQ(picker.GetPath(), dir / "root/ok") << c.what;
    }
    // The last refused answer reached SelChanged, so its text is the status left.
    EXPECT_EQ(picker.GetStatus(), "not this one");

    // A root that is no folder fails before anything is asked.
    picker.SetRoot(dir / "root/missing");
    prompt.AnswerFolder(dir / "root/ok");
    EXPECT_FALSE(picker.DoBrowse(nullptr));
    // 1 + 5 = 6 questions: the missing root added none.
    EXPECT_EQ(prompt.Questions().size(), 1u + std::size(refused));
}

TEST(DirDialogTest, PickerShowsItsRootAtTheTopAndNeverLeavesIt)
{
    TempDir dir;
    MakeFolders(dir, {"outside", "root/alpha", "root/beta", "root/.hidden"});
    CDirDialog picker;
    picker.SetRoot(dir / "root");
    // Preselecting a folder outside the root starts at the root.
    picker.SetSelDir(dir / "outside");
    const BOOL chosen = BrowseWith(picker, [&](CFolderDialog& dialog) {
        QTreeView& tree = Tree(dialog);
        // The root itself is the single top row, not its children.
        ASSERT_EQ(tree.model()->rowCount(tree.rootIndex()), 1) << "the root is the one top item";
        EXPECT_EQ(dialog.GetPath(), dir / "root");
        // Two rows are expected because ".hidden" is not listed.
        ASSERT_TRUE(ExpandSelected(dialog, 2)) << "alpha and beta, not the hidden folder";
        QTest::keyClick(&tree, Qt::Key_Down);
        EXPECT_EQ(dialog.GetPath(), dir / "root/alpha");
        // From alpha the first Left goes up to the root; every later key, including Home, PageUp
        // and Backspace, must stay there.
        const Qt::Key outward[] = {Qt::Key_Left, Qt::Key_Left,   Qt::Key_Left,     Qt::Key_Up,
                                   Qt::Key_Home, Qt::Key_PageUp, Qt::Key_Backspace};
        for (Qt::Key key : outward) {
            QTest::keyClick(&tree, key);
            EXPECT_EQ(dialog.GetPath(), dir / "root") << QTest::toString(key);
        }
        EXPECT_EQ(tree.model()->rowCount(tree.rootIndex()), 1);
    });
    // The picker was left open and rejected, so nothing is taken and the path stays empty.
    EXPECT_FALSE(chosen);
    EXPECT_EQ(picker.GetPath(), "");
}

TEST(DirDialogTest, StatusFollowsTheSelectionAndOkOnlyWhileTheFolderMayBeChosen)
{
    TempDir dir;
    MakeFolders(dir, {"root/alpha", "root/beta-ok"});
    CPickyDirDialog picker;
    picker.SetTitle("Select down folder");
    picker.SetRoot(dir / "root");
    picker.SetStatusText(TRUE);
    const BOOL chosen = BrowseWith(picker, [&](CFolderDialog& dialog) {
        QTreeView& tree = Tree(dialog);
        auto* status = dialog.findChild<QLabel*>(QStringLiteral("status"));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select down folder"));
        ASSERT_TRUE(ExpandSelected(dialog, 2));
        // Each key, and the folder, status line and OK state it leaves.
        const struct
        {
            Qt::Key key;
            CString path;
            CString status;
            bool ok;
        } steps[] = {
            {Qt::Key_Down, dir / "root/alpha", "not this one", false},
            {Qt::Key_Down, dir / "root/beta-ok", dir / "root/beta-ok", true},
            {Qt::Key_Up, dir / "root/alpha", "not this one", false},
            {Qt::Key_Up, dir / "root", "not this one", false},
            {Qt::Key_Down, dir / "root/alpha", "not this one", false},
            // Enter does not take a folder that may not be chosen.
            {Qt::Key_Return, dir / "root/alpha", "not this one", false},
            {Qt::Key_Down, dir / "root/beta-ok", dir / "root/beta-ok", true},
        };
        // An allowed folder shows its own path as status and enables OK; the root fails SelChanged
        // because it ends in "ot".
        for (const auto& step : steps) {
            QTest::keyClick(&tree, step.key);
            // Return on alpha must neither accept nor close the picker.
            ASSERT_TRUE(dialog.isVisible()) << step.path;
            EXPECT_EQ(dialog.GetPath(), step.path);
            EXPECT_EQ(dialog.GetStatusText(), ToQString(step.status)) << step.path;
            EXPECT_EQ(status->text(), ToQString(step.status)) << "shown whole while it fits";
            EXPECT_EQ(OkButton(dialog).isEnabled(), step.ok) << step.path;
        }
        // OK on beta-ok accepts, so DoBrowse returns TRUE with that path.
        QTest::mouseClick(&OkButton(dialog), Qt::LeftButton);
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(picker.GetPath(), dir / "root/beta-ok");
}

TEST(DirDialogTest, PreselectedFolderUnderAHiddenOneIsShownInViewAndOkTakesIt)
{
    TempDir dir;
    MakeFolders(dir, {"z/.local/Down", "visible"});
    // Enough folders above the start that it must be scrolled to.
    for (int i = 0; i < 40; ++i) {
        // Appended rather than "a" + ..., which GCC's Release build takes
        // for an overlapping copy.
        std::string name = "a";
        // a100 to a139 sort before "visible" and "z", so the start lies far below the top.
        name += std::to_string(100 + i);
        MakeFolders(dir, {name.c_str()});
    }
    CDirDialog picker;
    picker.SetSelDir(dir.Path() + "/z/.local/Down/ ");
    const BOOL chosen = BrowseWith(picker, [&](CFolderDialog& dialog) {
        QTreeView& tree = Tree(dialog);
        EXPECT_EQ(dialog.GetPath(), dir / "z/.local/Down");
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("status")), nullptr)
            << "no status line unless asked";
        EXPECT_TRUE(OkButton(dialog).isEnabled());
        // Three parents up from Down (.local, z) is the temporary folder: 40 + "visible" + "z" =
        // 42 rows.
        const QPersistentModelIndex folder = tree.currentIndex().parent().parent().parent();
        EXPECT_TRUE(Eventually([&] {
            return tree.model()->rowCount(folder) == 42 &&
                   tree.viewport()->rect().contains(tree.visualRect(tree.currentIndex()));
        })) << "the start stays in view once the folders above it are listed";
        QTest::keyClick(&tree, Qt::Key_Return);
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(picker.GetPath(), dir / "z/.local/Down");

    picker.SetSelDir(dir / "visible");
    const BOOL cancelled =
        BrowseWith(picker, [](CFolderDialog& dialog) { QTest::keyClick(&Tree(dialog), Qt::Key_Escape); });
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(picker.GetPath(), dir / "z/.local/Down");
}
