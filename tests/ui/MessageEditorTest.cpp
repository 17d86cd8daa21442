/*
 * Tests the custom editing controls against a live Qt window. CNewRichEdit is checked for file
 * drops, its context menu commands, and its character limit under typing, pasting and input-method
 * commits. CNewComboBox is checked for completion from its list and for its drop-down size, and
 * CMultiFileDialog for the paths it returns. A CScriptedPrompt installed for the test answers
 * message boxes and file dialogs, ParentWindow records the messages the editor sends, and
 * SaveArtifact stores images of the results.
 */
#include "controls/MultiFileDialog.h"
#include "controls/NewComboBox.h"
#include "controls/NewRichEdit.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScriptedPrompt.h"
#include "platform/uicore/UserMessageTarget.h"
#include "tests/support/TempDir.h"
#include "tests/ui/Artifacts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A window that receives the editor's messages, as the send window does.
class ParentWindow : public QWidget, public CUserMessageTarget
{
public:
    // Each handler records what it got, so tests check messages by counting instead of watching
    // the screen.
    ParentWindow()
    {
        resize(240, 200);
        // The file list is read from the editor when the message arrives, so editor must be set
        // before any drop; the fixture does this.
        OnMessage(WM_EDIT_FILES_DROPPED, [this](const CUserMessage&) {
            std::vector<CString> files;
            for (const CString& path : editor->GetFileList())
                files.push_back(path);
            drops.push_back(files);
            return 0;
        });
        // Each print message adds one and returns the new count.
        OnMessage(WM_EDIT_PRINT, [this](const CUserMessage&) { return ++prints; });
    }

    // Set by the fixture; the drop handler dereferences it.
    CNewRichEdit* editor = nullptr;
    // One entry per files-dropped message, holding the editor's file list at that moment.
    std::vector<std::vector<CString>> drops;
    int prints = 0;
};

// An editor whose context menu answers from the test instead of waiting for a user.
class ScriptedEditor : public CNewRichEdit
{
public:
    using CNewRichEdit::CNewRichEdit;
    // The command TrackContextMenu hands back; 0 picks no item.
    int answer = 0;
    // How many times the context menu was asked for.
    int menus = 0;

protected:
    int TrackContextMenu(const QPoint&) override
    {
        ++menus;
        return answer;
    }
};

struct EditorFixture
{
    EditorFixture()
    {
        // Parented to parent, so Qt deletes the editor with the window.
        editor = new ScriptedEditor(&parent);
        editor->setGeometry(10, 10, 200, 150);
        parent.editor = editor;
        parent.show();
    }

    // Sends a drag-enter and then a drop carrying the paths as local-file URLs, both to the
    // viewport, where the scroll area takes drag events.
    void Drop(const std::vector<CString>& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const CString& path : paths)
            urls.append(QUrl::fromLocalFile(ToQString(path)));
        data.setUrls(urls);
        // As a drag from a file manager arrives: enter, then drop.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &drop);
    }

    ParentWindow parent;
    ScriptedEditor* editor = nullptr;
    // scoped is declared after prompt, so it is built after it and destroyed before it.
    CScriptedPrompt prompt;
    CScopedPrompt scoped{prompt};
};

// Writes four bytes so the path exists as a file; ASSERT_TRUE can be used here because the
// function returns void.
void Touch(const CString& path)
{
    QFile file(ToQString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
}

} // namespace

TEST(NewRichEditTest, DroppingOneFolderWarnsAndAttachesNothing)
{
    TempDir dir;
    QDir().mkpath(ToQString(dir / "folder"));
    EditorFixture f;
    // The warning box is answered with OK ahead of time, so the drop does not wait for a user.
    f.prompt.AnswerBox(IDOK);
    f.Drop({dir / "folder"});
    ASSERT_EQ(f.prompt.Questions().size(), 1u);
    EXPECT_EQ(f.prompt.Questions()[0].text, "Can not attach folder.");
    EXPECT_TRUE(f.parent.drops.empty());
    EXPECT_TRUE(f.editor->GetFileList().IsEmpty());
}

TEST(NewRichEditTest, AFolderAmongFilesIsSkippedAndTheFilesGoToTheParent)
{
    TempDir dir;
    QDir().mkpath(ToQString(dir / "folder"));
    Touch(dir / "a.txt");
    Touch(dir / "b c.txt");
    EditorFixture f;
    // gone.txt is never created, so it is skipped like the folder, without a question; the others
    // keep their order and the space in "b c.txt".
    f.Drop({dir / "a.txt", dir / "folder", dir / "gone.txt", dir / "b c.txt"});
    EXPECT_TRUE(f.prompt.Questions().empty());
    ASSERT_EQ(f.parent.drops.size(), 1u);
    EXPECT_EQ(f.parent.drops[0], (std::vector<CString>{dir / "a.txt", dir / "b c.txt"}));
    EXPECT_TRUE(f.editor->toPlainText().isEmpty()) << "dropped files are not pasted as text";

    // The next drop replaces the list.
    f.Drop({dir / "b c.txt"});
    ASSERT_EQ(f.parent.drops.size(), 2u);
    EXPECT_EQ(f.parent.drops[1], std::vector<CString>{dir / "b c.txt"});
}

TEST(NewRichEditTest, RightClickOpensTheMenuAndPrintGoesToTheParent)
{
    EditorFixture f;
    f.editor->answer = CNewRichEdit::ID_EDIT_PRINT;
    // A right click as the window system delivers it, so Qt makes the menu request itself.
    const QPoint inWindow = f.editor->viewport()->mapTo(&f.parent, QPoint(30, 30));
    // The click position is mapped from the viewport into the parent window, because the click
    // goes to the window handle in window coordinates.
    QTest::mouseClick(f.parent.windowHandle(), Qt::RightButton, {}, inWindow);
    EXPECT_EQ(f.editor->menus, 1);
    QCoreApplication::processEvents();
    // The first print is posted too, so it is counted only after processEvents.
    EXPECT_EQ(f.parent.prints, 1);
    // Print is posted: the parent handles it once control returns to the event loop.
    f.editor->OnMenuCommand(CNewRichEdit::ID_EDIT_PRINT);
    EXPECT_EQ(f.parent.prints, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.parent.prints, 2);
    SaveArtifact(f.parent, "new_rich_edit_after_menu");

    // Cut, copy and paste work on the selection through the clipboard.
    QTest::keyClicks(f.editor, "hello world");
    f.editor->selectAll();
    f.editor->OnMenuCommand(CNewRichEdit::ID_EDIT_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), "hello world");
    f.editor->OnMenuCommand(CNewRichEdit::ID_EDIT_CUT);
    EXPECT_TRUE(f.editor->toPlainText().isEmpty());
    f.editor->OnMenuCommand(CNewRichEdit::ID_EDIT_PASTE);
    // Two pastes of "hello world" after the cut leave it twice.
    f.editor->OnMenuCommand(CNewRichEdit::ID_EDIT_PASTE);
    EXPECT_EQ(f.editor->toPlainText(), "hello worldhello world");
    // Command 0 matches no item, so nothing is posted and the count stays 2.
    f.editor->OnMenuCommand(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.parent.prints, 2);
}

TEST(NewRichEditTest, TheTitleLineKeepsOneLineWithinItsLimitAndShowsKoreanText)
{
    EditorFixture f;
    f.editor->SetMultiLine(false);
    f.editor->LimitText(10);
    f.editor->resize(200, 22);
    // Korean arrives from the input method as committed text.
    QInputMethodEvent commit;
    // Six characters, five syllables and a space; with the limit of 10 that leaves room for four
    // typed letters.
    commit.setCommitString(QStringLiteral("안녕하세요 "));
    QApplication::sendEvent(f.editor, &commit);
    // Return is ignored while the editor is single-line.
    QTest::keyClick(f.editor, Qt::Key_Return);
    QTest::keyClicks(f.editor, "friends and more");
    EXPECT_EQ(f.editor->toPlainText(), QStringLiteral("안녕하세요 frie"));
    const QImage image = SaveArtifact(*f.editor, "new_rich_edit_title_korean");
    // Counts dark pixels, gray below 100; more than 40 means glyphs were painted rather than empty
    // boxes.
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(ink, 40) << "the Korean text is drawn";
}

TEST(NewRichEditTest, AFullEditorRefusesAKeyAndKeepsCaretAndUndo)
{
    EditorFixture f;
    f.editor->SetMultiLine(false);
    f.editor->LimitText(10);
    QTest::keyClicks(f.editor, "abcdefghij");
    ASSERT_EQ(f.editor->toPlainText(), "abcdefghij");
    QTextCursor caret = f.editor->textCursor();
    caret.setPosition(3);
    f.editor->setTextCursor(caret);
    // Each of these keys would make 11 characters, so each is refused.
    for (const char* key : {"X", " ", "\t"})
        QTest::keyClicks(f.editor, key);
    QTest::keyClick(f.editor, Qt::Key_Return);
    EXPECT_EQ(f.editor->toPlainText().toStdString(), "abcdefghij");
    EXPECT_EQ(f.editor->textCursor().position(), 3) << "the caret stays";
    ASSERT_TRUE(f.editor->document()->isUndoAvailable()) << "the undo history is kept";
    // Undo must still reach the earlier typing, so the text changes.
    f.editor->undo();
    EXPECT_NE(f.editor->toPlainText(), "abcdefghij");

    // A key that replaces a selection fits.
    f.editor->redo();
    // The selection covers "cd"; Y replaces it, leaving 9 characters, Z fills the tenth and W
    // finds no room.
    caret.setPosition(2);
    caret.setPosition(4, QTextCursor::KeepAnchor);
    f.editor->setTextCursor(caret);
    QTest::keyClicks(f.editor, "YZW");
    EXPECT_EQ(f.editor->toPlainText().toStdString(), "abYZefghij")
        << "Y replaced the selection, W did not fit";
    EXPECT_EQ(f.editor->textCursor().position(), 4);

    // The body counts a line break as one character.
    f.editor->SetMultiLine(true);
    // Nine characters plus a break counted as one make 10, so "k" is refused.
    f.editor->setPlainText("abcdefghi");
    f.editor->moveCursor(QTextCursor::End);
    QTest::keyClick(f.editor, Qt::Key_Return);
    QTest::keyClicks(f.editor, "k");
    EXPECT_EQ(f.editor->toPlainText().toStdString(), "abcdefghi\n");
}

TEST(NewRichEditTest, APasteInsertsOnlyWhatFitsCutOnACharacterBoundary)
{
    struct Case
    {
        const char* name;
        bool multiLine;
        QString before;
        int caret;
        QString pasted;
        QString after;
    };
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    // Worked cases, limit 10: "abcdefgh" has room for two, so "12" goes in at 4; "abcdefg" has
    // room for three UTF-16 units, so after "xy" the pair would need two and is dropped whole;
    // "c\r\nd\nefghijk" becomes "c\nd\nefgh", eight characters with each break counted once.
    const Case cases[] = {
        {"middle", false, "abcdefgh", 4, "12345", "abcd12efgh"},
        {"Korean", false, QStringLiteral("안녕"), 2, QStringLiteral("하세요 여러분"),
         QStringLiteral("안녕하세요 여러분")},
        {"Korean cut", false, QStringLiteral("안녕하세요"), 5, QStringLiteral(" 여러분 반가워요"),
         QStringLiteral("안녕하세요 여러분 ")},
        {"surrogate pair at the cut", false, "abcdefg", 7, "xy" + smile, "abcdefgxy"},
        {"surrogate pair fits", false, "abcdef", 6, "xy" + smile + "z", "abcdefxy" + smile},
        {"title joins lines", false, "ab", 2, "c\nd\r\ne", "abc d e"},
        {"body counts a break as one", true, "ab", 2, "c\r\nd\nefghijk", "abc\nd\nefgh"},
        {"full", false, "abcdefghij", 0, "zz", "abcdefghij"},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.editor->SetMultiLine(c.multiLine);
        f.editor->LimitText(10);
        f.editor->setPlainText(c.before);
        QTextCursor caret = f.editor->textCursor();
        caret.setPosition(c.caret);
        f.editor->setTextCursor(caret);
        QApplication::clipboard()->setText(c.pasted);
        f.editor->OnMenuCommand(CNewRichEdit::ID_EDIT_PASTE);
        EXPECT_EQ(f.editor->toPlainText().toStdString(), c.after.toStdString()) << c.name;
        // The growth in length is how far the caret must have moved from where the paste started.
        const int inserted = static_cast<int>(f.editor->toPlainText().size() - c.before.size());
        EXPECT_EQ(f.editor->textCursor().position(), c.caret + inserted) << c.name;
        // Only a paste that inserted something leaves an undo step to test.
        if (inserted > 0) {
            f.editor->undo();
            EXPECT_EQ(f.editor->toPlainText().toStdString(), c.before.toStdString())
                << c.name << ": one undo takes the paste back";
        }
    }
}

TEST(NewRichEditTest, CommittedInputIsCutToTheRoomLeft)
{
    EditorFixture f;
    f.editor->SetMultiLine(false);
    f.editor->LimitText(6);
    QTest::keyClicks(f.editor, "ab");
    f.editor->moveCursor(QTextCursor::Start);
    QInputMethodEvent commit;
    // Nine characters arrive, but "ab" leaves room for four, so only the first four syllables go
    // in before "ab".
    commit.setCommitString(QStringLiteral("안녕하세요 여러분"));
    QApplication::sendEvent(f.editor, &commit);
    EXPECT_EQ(f.editor->toPlainText().toStdString(), "안녕하세ab");
    EXPECT_EQ(f.editor->textCursor().position(), 4);
    SaveArtifact(*f.editor, "new_rich_edit_committed_to_the_limit");
}

namespace {

struct ComboFixture
{
    ComboFixture()
    {
        window.resize(220, 60);
        combo = new CNewComboBox(&window);
        combo->setGeometry(10, 10, 160, 24);
        // "Kim Minsu" and "kimchi" share a prefix apart from case, so the tests show which one
        // completion picks.
        combo->addItems({"Kim Minsu", "kimchi", "Lee Jiwoo", "192.168.0.7", "김민수"});
        combo->setEditText(QString());
        window.show();
    }
    // Returns the combo's line edit, where typing, completion and selection are checked.
    QLineEdit* Edit() const { return combo->lineEdit(); }

    QWidget window;
    CNewComboBox* combo = nullptr;
};

} // namespace

TEST(NewComboBoxTest, TypingCompletesFromTheListAndSelectsTheAddedRest)
{
    ComboFixture f;
    QTest::keyClicks(f.Edit(), "ki");
    // "ki" matches "Kim Minsu" first in list order, ignoring case, and the text takes the list's
    // spelling, "Ki".
    EXPECT_EQ(f.Edit()->text(), "Kim Minsu");
    EXPECT_EQ(f.Edit()->selectedText(), "m Minsu");
    EXPECT_EQ(f.Edit()->selectionStart(), 2);
    SaveArtifact(f.window, "new_combo_completed");

    // Backspace removes the completion and does not complete again.
    QTest::keyClick(f.Edit(), Qt::Key_Backspace);
    // The typed part stays with the list's case, "Ki", not the "ki" that was typed.
    EXPECT_EQ(f.Edit()->text(), "Ki");
    EXPECT_FALSE(f.Edit()->hasSelectedText());
    QTest::keyClick(f.Edit(), Qt::Key_Backspace);
    EXPECT_EQ(f.Edit()->text(), "K");

    // The next key replaces the highlighted rest and completes anew.
    QTest::keyClicks(f.Edit(), "imc");
    // "Kimc" no longer matches "Kim Minsu", so the next item with that prefix, "kimchi", is taken
    // with its own case.
    EXPECT_EQ(f.Edit()->text(), "kimchi");
    EXPECT_EQ(f.Edit()->selectedText(), "hi");
    EXPECT_EQ(f.combo->count(), 5) << "typing never adds to the list";
}

TEST(NewComboBoxTest, TextWithoutAMatchStaysAsTyped)
{
    ComboFixture f;
    struct Case
    {
        const char* typed;
        QString text;
        QString selected;
    };
    // A full match such as "Kim Minsu" adds nothing, so nothing is selected; "zz" matches no item
    // and stays as typed.
    const Case cases[] = {
        {"LEE", "Lee Jiwoo", " Jiwoo"},
        {"192.", "192.168.0.7", "168.0.7"},
        {"zz", "zz", ""},
        {"Kim Minsu", "Kim Minsu", ""},
    };
    for (const Case& c : cases) {
        f.Edit()->clear();
        QTest::keyClicks(f.Edit(), c.typed);
        EXPECT_EQ(f.Edit()->text(), c.text) << c.typed;
        EXPECT_EQ(f.Edit()->selectedText(), c.selected) << c.typed;
    }
    // Korean names complete too.
    f.Edit()->clear();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("김"));
    QApplication::sendEvent(f.Edit(), &commit);
    EXPECT_EQ(f.Edit()->text(), QStringLiteral("김민수"));
    SaveArtifact(f.window, "new_combo_korean");

    // Delete never completes either.
    f.Edit()->setText("Lee");
    f.Edit()->setCursorPosition(0);
    QTest::keyClick(f.Edit(), Qt::Key_Delete);
    EXPECT_EQ(f.Edit()->text(), "ee");
}

TEST(NewComboBoxTest, TheDropDownListIs200By170)
{
    ComboFixture f;
    f.combo->showPopup();
    QWidget* popup = f.combo->view()->window();
    EXPECT_TRUE(popup->isVisible());
    // The popup is 200 by 170 although the combo itself is 160 wide.
    EXPECT_EQ(popup->size(), QSize(200, 170));
    SaveArtifact(*popup, "new_combo_dropped_down");
    f.combo->hidePopup();
}

TEST(MultiFileDialogTest, ReturnsEveryChosenFileAndAlwaysAllowsSeveral)
{
    CScriptedPrompt prompt;
    CScopedPrompt scoped(prompt);
    CStringList many;
    // Far more than a fixed 2048-byte name buffer would hold.
    for (int i = 0; i < 200; ++i)
        many.AddTail(StringFormat("/home/user/some rather long folder name/attachment number %03d.dat", i));
    prompt.AnswerFiles(many);
    // Only OFN_HIDEREADONLY is passed, yet the flags read back below include OFN_ALLOWMULTISELECT.
    CMultiFileDialog dialog(TRUE, "", "", OFN_HIDEREADONLY, "All Files (*.*)|*.*||");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathNames().GetCount(), 200);
    // GetPathName gives the first chosen path.
    EXPECT_EQ(dialog.GetPathName(), many.GetHead());
    ASSERT_EQ(prompt.Questions().size(), 1u);
    EXPECT_TRUE(prompt.Questions()[0].file.multiple);
    EXPECT_TRUE(prompt.Questions()[0].file.open);
    EXPECT_EQ(prompt.Questions()[0].file.filter, "All Files (*.*)|*.*||");
    EXPECT_TRUE(dialog.GetFlags() & OFN_ALLOWMULTISELECT);

    // Cancelling leaves no paths behind.
    prompt.AnswerFiles(CStringList());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.GetPathNames().IsEmpty());
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
}
