#include "controls/MultiFileDialog.h"
#include "controls/NewComboBox.h"
#include "controls/NewRichEdit.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScriptedPrompt.h"
#include "platform/ui/UserMessageTarget.h"
#include "tests/ui/Artifacts.h"
#include "tests/unit/TempDir.h"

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
#include <QUrl>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A window that receives the editor's messages, as the send window does.
class ParentWindow : public QWidget, public CUserMessageTarget
{
public:
    ParentWindow()
    {
        resize(240, 200);
        OnMessage(WM_EDIT_FILES_DROPPED, [this](const CUserMessage&) {
            std::vector<CString> files;
            for (const CString& path : editor->GetFileList())
                files.push_back(path);
            drops.push_back(files);
            return 0;
        });
        OnMessage(WM_EDIT_PRINT, [this](const CUserMessage&) { return ++prints; });
    }

    CNewRichEdit* editor = nullptr;
    std::vector<std::vector<CString>> drops;
    int prints = 0;
};

// An editor whose context menu answers from the test instead of waiting for a user.
class ScriptedEditor : public CNewRichEdit
{
public:
    using CNewRichEdit::CNewRichEdit;
    int answer = 0;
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
        editor = new ScriptedEditor(&parent);
        editor->setGeometry(10, 10, 200, 150);
        parent.editor = editor;
        parent.show();
    }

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
    CScriptedPrompt prompt;
    CScopedPrompt scoped{prompt};
};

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
    QTest::mouseClick(f.parent.windowHandle(), Qt::RightButton, {}, inWindow);
    EXPECT_EQ(f.editor->menus, 1);
    QCoreApplication::processEvents();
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
    f.editor->OnMenuCommand(CNewRichEdit::ID_EDIT_PASTE);
    EXPECT_EQ(f.editor->toPlainText(), "hello worldhello world");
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
    commit.setCommitString(QStringLiteral("안녕하세요 "));
    QApplication::sendEvent(f.editor, &commit);
    QTest::keyClick(f.editor, Qt::Key_Return);
    QTest::keyClicks(f.editor, "friends and more");
    EXPECT_EQ(f.editor->toPlainText(), QStringLiteral("안녕하세요 frie"));
    const QImage image = SaveArtifact(*f.editor, "new_rich_edit_title_korean");
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(ink, 40) << "the Korean text is drawn";
}

namespace {

struct ComboFixture
{
    ComboFixture()
    {
        window.resize(220, 60);
        combo = new CNewComboBox(&window);
        combo->setGeometry(10, 10, 160, 24);
        combo->addItems({"Kim Minsu", "kimchi", "Lee Jiwoo", "192.168.0.7", "김민수"});
        combo->setEditText(QString());
        window.show();
    }
    QLineEdit* Edit() const { return combo->lineEdit(); }

    QWidget window;
    CNewComboBox* combo = nullptr;
};

} // namespace

TEST(NewComboBoxTest, TypingCompletesFromTheListAndSelectsTheAddedRest)
{
    ComboFixture f;
    QTest::keyClicks(f.Edit(), "ki");
    EXPECT_EQ(f.Edit()->text(), "Kim Minsu");
    EXPECT_EQ(f.Edit()->selectedText(), "m Minsu");
    EXPECT_EQ(f.Edit()->selectionStart(), 2);
    SaveArtifact(f.window, "new_combo_completed");

    // Backspace removes the completion and does not complete again.
    QTest::keyClick(f.Edit(), Qt::Key_Backspace);
    EXPECT_EQ(f.Edit()->text(), "Ki");
    EXPECT_FALSE(f.Edit()->hasSelectedText());
    QTest::keyClick(f.Edit(), Qt::Key_Backspace);
    EXPECT_EQ(f.Edit()->text(), "K");

    // The next key replaces the highlighted rest and completes anew.
    QTest::keyClicks(f.Edit(), "imc");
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
    CMultiFileDialog dialog(TRUE, "", "", OFN_HIDEREADONLY, "All Files (*.*)|*.*||");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathNames().GetCount(), 200);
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
