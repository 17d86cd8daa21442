/*
 * Drives the auto-write and auto-reply choosers modally over a fake message draft and a fake
 * send-window placement, and checks what they show, what they write into the draft and what they
 * leave in the store. Each test seeds the store with Store, then AutoWrite registers a callback
 * with OnNextModal before DoModal blocks, so the callback runs while the chooser is open. Nested
 * OnNextModal calls inside it catch the editor that Add or Edit opens. Message boxes go to the
 * fixture's prompt, whose answers are queued before the box appears and whose questions are
 * checked afterwards. Stored records are read back through CCannedTexts or opened raw with CWspDB.
 */
#include "Artifacts.h"
#include "CannedTextDriver.h"
#include "ModalDriver.h"

#include "app/AutoReplyDlg.h"
#include "app/AutoWriteDlg.h"
#include "app/EditCannedTextDlg.h"
#include "appcore/CannedTexts.h"
#include "core/WspDB.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "tests/support/FakeMessageDraft.h"
#include "tests/support/FakeWindowPlacement.h"
#include "tests/support/ProgramDirFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// The choosers over the draft of a send window played by fakes: they build no
// send window and open no port.
class CannedTextsWindowTest : public ProgramDirFixture
{
protected:
    // The previous handler is kept so that TearDown can put it back; otherwise later tests would
    // keep answering boxes through this prompt.
    void SetUp() override
    {
        // Message boxes of the layers below the windows reach the prompt, as in the program.
        m_previousHandler = InstallPromptMessageBoxHandler();
    }

    // Appends each subject/text pair as one record, in the order given. A failed Append returns
    // from this helper, not from the calling test, but still marks the test failed.
    static void Store(CCannedTexts::Kind kind, std::initializer_list<std::pair<CString, CString>> entries)
    {
        CCannedTexts texts(kind);
        for (const auto& [subject, text] : entries) {
            AUTOTEXTREC record;
            record.SetSubject(subject);
            record.SetText(text);
            // Append fills this with the record's number; the tests here do not use it.
            int number = 0;
            ASSERT_TRUE(texts.Append(record, number));
        }
    }

    void TypeDraft(const char* title, const char* body) { m_draft.SetDraft(title, body); }

    // Title and Body read the fake draft's fields directly, so a test sees at once whatever the
    // chooser wrote into the send window.
    CString Title() const { return m_draft.m_strTitle; }
    CString Body() const { return m_draft.m_strBody; }

    // Runs the auto-write chooser, as the send window's AutoWrite button does,
    // and acts on it.
    void AutoWrite(const std::function<void(QWidget*)>& action)
    {
        // Stays false if DoModal returns without the hook firing, which would otherwise let a test
        // pass with none of its actions run.
        bool acted = false;
        // This must be registered before DoModal, which does not return until the chooser closes.
        // Every action in these tests ends by closing it with Ok, Cancel, Escape or a double
        // click.
        OnNextModal([&](QWidget* chooser) {
            acted = true;
            action(chooser);
        });
        CAutoWriteDlg chooser(m_draft, m_placement);
        chooser.DoModal();
        EXPECT_TRUE(acted);
    }

    void TearDown() override { SetMessageBoxHandler(m_previousHandler); }

    MessageBoxHandler m_previousHandler;
    // The chooser reads the draft on opening and writes picked entries into it.
    CFakeMessageDraft m_draft;
    // Supplies the send window's rectangle from which the choosers place themselves.
    CFakeWindowPlacement m_placement;
};

TEST_F(CannedTextsWindowTest, AddTakesAnEntryFromTheEditorWhichRefusesAnEmptyBody)
{
    CString editorCaption;
    CString labels;
    CString editorButtons;
    std::vector<CString> lines;
    CString buttons;
    AutoWrite([&](QWidget* chooser) {
        OnNextModal([&](QWidget* editor) {
            editorCaption = GetWindowText(editor);
            labels = GetDlgItemText(editor, Editor::IDC_SUBJECT_LABEL) + "|" +
                     GetDlgItemText(editor, Editor::IDC_TEXT_LABEL);
            editorButtons = GetDlgItemText(editor, IDOK) + "|" + GetDlgItemText(editor, IDCANCEL);
            // The empty-body attempt below puts up one message box; this queued answer lets
            // FillEditor return with the editor still open.
            m_prompt.AnswerBox(IDOK);
            FillEditor(editor, "A subject", "", IDOK);
            ASSERT_TRUE(editor->isVisible()) << "an empty body keeps the editor open";
            FillEditor(editor, "", "Back at five.\nCall me then.", IDOK);
        });
        // Add opens the editor, and the callback registered above runs inside this click.
        Click(chooser, Dlg::IDC_ADD);
        lines = Lines(chooser);
        buttons = SelectionButtons(chooser);
        // The entry just added becomes the selected row.
        EXPECT_EQ(List(chooser)->currentRow(), 0);
        // A second one, cancelled, adds nothing.
        OnNextModal([](QWidget* editor) { FillEditor(editor, "x", "y", IDCANCEL); });
        Click(chooser, Dlg::IDC_ADD);
        EXPECT_EQ(List(chooser)->count(), 1);
        Click(chooser, IDOK);
    });
    EXPECT_EQ(editorCaption, "Auto write");
    EXPECT_EQ(labels, "Title|Message");
    EXPECT_EQ(editorButtons, "&OK|&Cancel");
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].text, "Input message");
    EXPECT_EQ(lines, (std::vector<CString>{"Back at five."}));
    // Compared with "---" from the empty-list test below, where the selection buttons are
    // disabled.
    EXPECT_EQ(buttons, "OED");
    // Ok took the entry, with an empty subject, into the send window.
    EXPECT_EQ(Title(), "");
    EXPECT_EQ(Body(), "Back at five.\nCall me then.");
    std::vector<CCannedTexts::Entry> entries;
    ASSERT_TRUE(CCannedTexts(CCannedTexts::autoWrite).ReadAll(entries));
    ASSERT_EQ(entries.size(), 1u);
    // The record keeps line breaks as "\r\n", while the editor and the draft use "\n" (see Body
    // above).
    EXPECT_EQ(entries[0].text.GetText(), "Back at five.\r\nCall me then.");
}

TEST_F(CannedTextsWindowTest, PickingShowsTheEntryAndOkOrDoubleClickKeepsIt)
{
    // The entries cover a plain line, a two-line text, an empty first line and a text one
    // character past the shown width.
    Store(CCannedTexts::autoWrite, {{"Lunch", "Lunch at noon?"},
                                    {"Meeting", "Meeting moved to 3 pm.\r\nRoom 2."},
                                    {"", "\r\nafter an empty first line"},
                                    {"Long", CString(31, 'z')}});
    TypeDraft("my title", "my body");
    std::vector<CString> lines;
    int selected = -1;
    CString titleWhilePicking;
    AutoWrite([&](QWidget* chooser) {
        lines = Lines(chooser);
        selected = List(chooser)->currentRow();
        EXPECT_EQ(Title(), "my title") << "nothing changes until the user picks";
        // Picking writes into the draft at once, before Ok.
        ClickLine(chooser, 1);
        titleWhilePicking = Title();
        SaveArtifact(*chooser, "canned_autowrite_chooser");
        Click(chooser, IDOK);
    });
    // Each line shows the text's first line. An empty first line shows "No Content", and the 31
    // z's are cut to 30 followed by "...".
    EXPECT_EQ(lines, (std::vector<CString>{"Lunch at noon?", "Meeting moved to 3 pm.", "No Content",
                                           CString(30, 'z') + "..."}));
    // On opening, the last entry is selected, here row 3 of 4.
    EXPECT_EQ(selected, 3) << "the last entry stands selected";
    EXPECT_EQ(titleWhilePicking, "Meeting");
    EXPECT_EQ(Title(), "Meeting");
    EXPECT_EQ(Body(), "Meeting moved to 3 pm.\nRoom 2.");

    // A double click takes the entry and closes the chooser, which is why no Ok click follows.
    AutoWrite([&](QWidget* chooser) {
        // A double click as the window system delivers it: a click, then the second press.
        QListWidget* list = List(chooser);
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(Title(), "Lunch");
    EXPECT_EQ(Body(), "Lunch at noon?");
}

// The choosers open at the send window's top-left corner; from a send window
// near the screen's bottom-right corner they are moved in, so that every
// button stands on the screen.
TEST_F(CannedTextsWindowTest, FromASendWindowNearTheScreensCornerEveryButtonStaysOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A 410 by 200 send window ending 10 pixels inside the screen's bottom-right corner. A chooser
    // opened at its top-left corner would reach past the screen's edge, so each of the five
    // buttons is checked to lie within the available area.
    m_placement.m_rcSend =
        CRect(area.right() - 420, area.bottom() - 210, area.right() - 10, area.bottom() - 10);
    for (const bool autoReply : {false, true}) {
        SCOPED_TRACE(autoReply ? "auto reply" : "auto write");
        std::vector<QRect> buttons;
        OnNextModal([&](QWidget* chooser) {
            for (const int id : {CCannedTextDlg::IDC_ADD, CCannedTextDlg::IDC_EDIT,
                                 CCannedTextDlg::IDC_DELETE, IDOK, IDCANCEL}) {
                const QWidget* button = GetDlgItem(chooser, id);
                buttons.emplace_back(button->mapToGlobal(QPoint(0, 0)), button->size());
            }
            Click(chooser, IDCANCEL);
        });
        if (autoReply) {
            CAutoReplyDlg chooser(m_draft, m_placement);
            chooser.DoModal();
        } else {
            CAutoWriteDlg chooser(m_draft, m_placement);
            chooser.DoModal();
        }
        ASSERT_EQ(buttons.size(), 5u);
        for (const QRect& button : buttons)
            EXPECT_TRUE(area.contains(button)) << button.x() << "," << button.y();
    }
}

TEST_F(CannedTextsWindowTest, CancelAfterPickingLeavesWhatTheUserHadWritten)
{
    Store(CCannedTexts::autoWrite, {{"one", "first"}, {"two", "second"}});
    TypeDraft("draft title", "draft body");
    AutoWrite([&](QWidget* chooser) {
        // Each pick rewrites the draft. Cancel below still restores the title and body the user
        // had before the first pick.
        ClickLine(chooser, 0);
        EXPECT_EQ(Body(), "first");
        // A key press that moves the selection counts as a pick.
        QTest::keyClick(List(chooser), Qt::Key_Down);
        EXPECT_EQ(Body(), "second") << "the keyboard picks too";
        Click(chooser, IDCANCEL);
    });
    EXPECT_EQ(Title(), "draft title");
    EXPECT_EQ(Body(), "draft body");
    // Escape cancels the same way.
    AutoWrite([&](QWidget* chooser) {
        ClickLine(chooser, 0);
        QTest::keyClick(chooser, Qt::Key_Escape);
    });
    EXPECT_EQ(Title(), "draft title");
    EXPECT_EQ(Body(), "draft body");
}

TEST_F(CannedTextsWindowTest, EditRewritesTheSelectedEntryInPlace)
{
    Store(CCannedTexts::autoWrite, {{"a", "alpha"}, {"b", "beta"}, {"c", "gamma"}});
    CString subjectShown;
    CString textShown;
    std::vector<CString> lines;
    int selected = -1;
    AutoWrite([&](QWidget* chooser) {
        // Selects row 1; the editor then opens showing that entry's subject and text.
        ClickLine(chooser, 1);
        OnNextModal([&](QWidget* editor) {
            subjectShown = GetDlgItemText(editor, Editor::IDC_SUBJECT);
            textShown = GetDlgItemText(editor, Editor::IDC_TEXT);
            FillEditor(editor, "B", "BETA\nsecond line", IDOK);
        });
        Click(chooser, Dlg::IDC_EDIT);
        lines = Lines(chooser);
        selected = List(chooser)->currentRow();
        Click(chooser, IDOK);
    });
    EXPECT_EQ(subjectShown, "b");
    EXPECT_EQ(textShown, "beta");
    // The edited entry stays at row 1 and stays selected, and Ok then takes its edited subject and
    // body into the draft.
    EXPECT_EQ(lines, (std::vector<CString>{"alpha", "BETA", "gamma"}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(Title(), "B");
    EXPECT_EQ(Body(), "BETA\nsecond line");
}

TEST_F(CannedTextsWindowTest, DeleteKeepsTheSelectionInPlaceAndEmptyListDisablesTheButtons)
{
    Store(CCannedTexts::autoWrite, {{"a", "one"}, {"b", "two"}, {"c", "three"}});
    std::vector<std::pair<std::vector<CString>, int>> after;
    CString buttons;
    AutoWrite([&](QWidget* chooser) {
        auto note = [&] { after.emplace_back(Lines(chooser), List(chooser)->currentRow()); };
        // With nothing clicked, the selection is the last entry (see the picking test), so Delete
        // removes "three". The selection then moves to the new last row, 1.
        Click(chooser, Dlg::IDC_DELETE); // the last of three
        note();
        ClickLine(chooser, 0);
        Click(chooser, Dlg::IDC_DELETE); // the first: the next one moves up into its place
        note();
        Click(chooser, Dlg::IDC_DELETE); // the only one
        note();
        buttons = SelectionButtons(chooser);
        Click(chooser, IDCANCEL);
    });
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], (std::pair{std::vector<CString>{"one", "two"}, 1}));
    EXPECT_EQ(after[1], (std::pair{std::vector<CString>{"two"}, 0}));
    // An empty list leaves no current row, -1.
    EXPECT_EQ(after[2], (std::pair{std::vector<CString>{}, -1}));
    EXPECT_EQ(buttons, "---");
    std::vector<CCannedTexts::Entry> entries;
    ASSERT_TRUE(CCannedTexts(CCannedTexts::autoWrite).ReadAll(entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(CannedTextsWindowTest, ARecordOfTheWrongSizeIsReportedAndTheOthersStillWork)
{
    Store(CCannedTexts::autoWrite, {{"a", "first"}});
    {
        // A raw 5-byte record is appended between two proper ones, so record 1 has the wrong size.
        CWspDB file;
        ASSERT_TRUE(file.Open(CCannedTexts(CCannedTexts::autoWrite).GetPath(), CWspDB::modeOpenExisting, -1));
        ASSERT_TRUE(file.AddRecord("short", 5));
        file.Close();
    }
    Store(CCannedTexts::autoWrite, {{"c", "third"}});
    // Answers the one box that reports the odd record when the chooser reads the store.
    m_prompt.AnswerBox(IDOK);
    std::vector<CString> lines;
    AutoWrite([&](QWidget* chooser) {
        lines = Lines(chooser);
        Click(chooser, Dlg::IDC_DELETE); // "third", record 2
        ClickLine(chooser, 0);
        Click(chooser, IDOK);
    });
    // The odd record is skipped in the list, and the entries after it still load.
    EXPECT_EQ(lines, (std::vector<CString>{"first", "third"}));
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_NE(m_prompt.Questions()[0].text.Find("wrong size"), -1) << m_prompt.Questions()[0].text;
    EXPECT_EQ(Body(), "first");
    CWspDB file;
    ASSERT_TRUE(file.Open(CCannedTexts(CCannedTexts::autoWrite).GetPath(), CWspDB::modeOpenExisting, -1));
    // Two records are left, the odd one and "first", so Delete removed only "third".
    EXPECT_EQ(file.GetCount(), 2) << "the odd record is left alone";
    file.Close();
}

TEST_F(CannedTextsWindowTest, EditorFieldsTakeNoMoreThanTheRecordHolds)
{
    Store(CCannedTexts::autoWrite, {{"s", "t"}});
    QString subjectKept;
    int textBytes = 0;
    AutoWrite([&](QWidget* chooser) {
        OnNextModal([&](QWidget* editor) {
            auto* subject = GetDlgItemAs<QLineEdit>(editor, Editor::IDC_SUBJECT);
            auto* text = GetDlgItemAs<QPlainTextEdit>(editor, Editor::IDC_TEXT);
            subject->clear();
            // 20 three-byte characters fill the 60 bytes; the next key is refused.
            for (int i = 0; i < 21; ++i) {
                // A key code of 0 with text attached: only the text is inserted.
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0xD55C)));
                QApplication::sendEvent(subject, &key);
            }
            subjectKept = subject->text();
            text->clear();
            // 1578 characters plus one Return, stored as "\r\n", make 1580 bytes. A second Return
            // would make 1582 and is refused.
            QTest::keyClicks(text, QString(1578, 'x'));
            QTest::keyClick(text, Qt::Key_Return); // two bytes in the record: fits
            QTest::keyClick(text, Qt::Key_Return); // does not
            textBytes =
                static_cast<int>(CCannedTexts::FromEditorText(FromQString(text->toPlainText())).size());
            SaveArtifact(*editor, "canned_autowrite_editor");
            Click(editor, IDCANCEL);
        });
        // Edit opens the editor on the only stored entry. The editor is cancelled, so the store is
        // unchanged.
        Click(chooser, Dlg::IDC_EDIT);
        Click(chooser, IDCANCEL);
    });
    EXPECT_EQ(subjectKept, QString(20, QChar(0xD55C)));
    EXPECT_EQ(textBytes, 1580);
}
