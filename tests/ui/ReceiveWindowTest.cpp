/*
 * Drives the received-message window through scripted arrivals, clicks and dialogs, and checks
 * what it shows, sounds, writes to disk and asks. The fixture holds the fakes the window is built
 * with: the received list, the settings and skin, the draft and the placement, plus a messenger
 * that is never opened. Arrive mirrors the send window's receiving. It appends a record to the
 * fake list, then either creates the window or reshows the existing one on its newest message.
 * Inherited helpers such as Click, ClickTab, Text, WaitClosed, OnNextModal, m_prompt and m_sounds
 * stand between the tests and the widgets. Settings and skin files must be in place before
 * StartOwner builds the settings object, which reads them once.
 */
#include "Artifacts.h"
#include "MessageRecords.h"
#include "ModalDriver.h"
#include "ReceiveWindowDriver.h"

#include "app/OnceDisplayDlg.h"
#include "app/PasswordDlg.h"
#include "app/ReceiveMessageDlg.h"
#include "app/SwitcherButton.h"
#include "app/SwitcherWnd.h"
#include "appcore/MessageBoxFiles.h"
#include "contactscore/AddressBookFiles.h"
#include "controls/AnimateCtrl.h"
#include "controls/NewRichEdit.h"
#include "core/ReceivedText.h"
#include "core/UserMessages.h"
#include "messenger/Messenger.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ShellOpen.h"
#include "services/SkinInfo.h"
#include "tests/support/FakeMessageDraft.h"
#include "tests/support/FakeReceivedMessages.h"
#include "tests/support/FakeSkinSettings.h"
#include "tests/support/FakeWindowPlacement.h"
#include "tests/support/ProgramDirFixture.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>

#include <filesystem>
#include <fstream>

// The received window with the send window played by fakes, handed messages
// as the send window's receiving hands them: append to the received list,
// then make the window or have it show the newest. It builds no send window
// and opens no port.
class ReceiveWindowTest : public ProgramDirFixture, protected ReceiveWindowDriver
{
protected:
    // Runs before every test, so each test starts from a settings object that has just read the
    // written values.
    void SetUp() override
    {
        // Tests that add senders switch it on themselves.
        WriteSettings({{{"Misc", "AutoAddressStore"}, "0"}});
        // Must come after the write: a settings object built earlier would keep the value from
        // before it.
        StartOwner();
    }
    // New settings and skin, read as they stand now, as a new send window reads them.
    void StartOwner() { m_settings = std::make_unique<CFakeSkinSettings>(); }
    // Runs before the fixture's members are destroyed, so the fakes the window points at are still
    // alive while it is deleted.
    void TearDown() override
    {
        // The send window deletes its received window with itself.
        delete m_dlg.data();
        // m_dlg is a QPointer, so it reads null once the window is destroyed. If the window had
        // already gone, data() is null and the delete does nothing.
        EXPECT_TRUE(m_dlg.isNull());
    }

    // A message reaches the receiving, which shows it.
    void Arrive(const Message& m) override
    {
        // Inside a void function a failed ASSERT only returns from Arrive. The test is marked
        // failed and the window is left as it was.
        ASSERT_NE(m_received.m_received.Append(MakeRecord(m)), nullptr);
        // m_dlg is null before the first arrival and again after the window has been destroyed, so
        // that arrival builds a fresh window. The DeletingTheOnlyMessage test relies on this.
        if (m_dlg.isNull()) {
            // The window keeps raw pointers to the fixture's fakes and to m_settings' current
            // object.
            m_dlg =
                new CReceiveMessageDlg(&m_received, m_settings.get(), &m_draft, &m_placement, m_messenger);
            // Create builds the controls and shows the message just appended. It must succeed
            // before any control is looked up.
            ASSERT_TRUE(m_dlg->Create());
        } else {
            // A window hidden by close is shown again before it moves to the newest record. The
            // Escape test depends on both steps.
            m_dlg->show();
            m_dlg->ShowLatest();
        }
    }

    // The messenger the window takes its file events from; never opened, so
    // no port is bound.
    CMessenger m_messenger;
    // Held by pointer so StartOwner can replace it. A window already built would keep the replaced
    // object's pointer, so tests that call StartOwner do so before their first Arrive.
    std::unique_ptr<CFakeSkinSettings> m_settings;
    // The fake received list. Tests append through its m_received member and read back its count,
    // shown number and m_nWindowClosed.
    CFakeReceivedMessages m_received;
    CFakeMessageDraft m_draft;
    CFakeWindowPlacement m_placement;
};

TEST_F(ReceiveWindowTest, EachArrivalShowsTheNewestWithCounterAndStripButton)
{
    // With a single message the counter has spaces round the slash. Every larger count in these
    // tests is written without them, as in "3/3" or "1/2".
    Arrive({.title = "first", .text = "one"});
    EXPECT_EQ(m_dlg->GetCounterText(), "1 / 1");
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_COUNTER), "1 / 1");
    // The counter is as wide as its text, about the centre of its place.
    auto* counter = GetDlgItemAs<QLabel>(m_dlg, CReceiveMessageDlg::IDC_COUNTER);
    ASSERT_NE(counter, nullptr);
    EXPECT_GE(counter->width(), counter->fontMetrics().horizontalAdvance(counter->text()));
    // The skin's frame runs from 261 to 292 across, so its centre is 276.5. The label's centre
    // must land within one pixel of 276.
    EXPECT_LE(std::abs(counter->geometry().center().x() - 276), 1);
    EXPECT_FALSE(SaveArtifact(*m_dlg, "receive_window_counter").isNull());
    // The same 200,200 is expected when the window is rebuilt after being moved away, so it comes
    // from the placement fake and not from where the last window stood.
    EXPECT_EQ(m_dlg->pos(), QPoint(200, 200));
    EXPECT_EQ(m_dlg->size(), QSize(410, 200));
    EXPECT_EQ(GetWindowText(m_dlg), "RECEIVE MAIL");
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "first");
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_BODY), "one");
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_FROM), "alice");
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TO), m_settings->GetFullName());
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TIME), "12/12 09:15:00");
    // The texts beside the message take the skin's colours.
    const struct
    {
        int id;
        QColor colour;
    } colours[] = {{CReceiveMessageDlg::IDC_COUNTER, {120, 64, 20}},
                   {CReceiveMessageDlg::IDC_TIME, {96, 88, 80}},
                   {CReceiveMessageDlg::IDC_FROM, {30, 62, 110}},
                   {CReceiveMessageDlg::IDC_TO, {30, 62, 110}}};
    for (const auto& c : colours)
        EXPECT_EQ(GetDlgItem(m_dlg, c.id)->palette().color(QPalette::WindowText), c.colour) << c.id;

    // m_sounds collects the sound paths played. Exactly one receive sound after the first arrival,
    // while the bell is looked for only after further messages.
    EXPECT_EQ(std::count(m_sounds.begin(), m_sounds.end(), m_settings->GetSettings().m_strReceivePath), 1)
        << "the window's first showing sounds the receive sound";

    // Both reach the existing window, which reshows itself on each newest message. It ends on the
    // third, whose strip button is at index 2.
    ArriveTitles({"second", "third"});
    EXPECT_EQ(m_dlg->GetCounterText(), "3/3");
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "third");
    // Tab labels count from 1 while switcher buttons count from 0; GetShownNumber also counts from
    // 1, giving 3 for the third.
    EXPECT_EQ(TabLabels(), (std::vector<CString>{"1", "2", "3"}));
    EXPECT_EQ(m_dlg->GetSwitcher()->GetActiveButton(), 2);
    EXPECT_EQ(m_dlg->GetSwitcher()->GetButton(2)->GetState(), CSwitcherButton::Active);
    EXPECT_EQ(m_received.GetReceivedList().GetShownNumber(), 3);
    EXPECT_NE(std::count(m_sounds.begin(), m_sounds.end(), m_settings->GetSettings().m_strBellPath), 0)
        << "the bell sounds for a further message";
}

// The counter's text stays inside the field the skin draws for it (a frame
// at 261, 10 to 292, 29), in a smaller type as the numbers grow, and whole
// while it can be read.
TEST_F(ReceiveWindowTest, TheCounterStaysInsideItsField)
{
    // One pixel in from the frame's left and top edges: x from 262 to 290 and y from 11 to 27.
    const QRect inside(262, 11, 29, 17); // within the field's frame
    const struct
    {
        int messages;
        const char* counter;
        bool whole;
    } cases[] = {{1, "1 / 1", true}, {12, "12/12", true}, {100, "100/100", true}, {1000, "1000/1000", false}};
    // (Whether "1000/1000" shows whole depends on the face standing in: either
    // way it stays inside.)
    int arrived = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        // arrived carries over between cases, so each case adds only what its count needs: 1, then
        // 11, then 88, then 900 more.
        for (; arrived < c.messages; ++arrived)
            Arrive({.title = "title", .text = "text"});
        ASSERT_EQ(m_dlg->GetCounterText(), c.counter);
        auto* counter = GetDlgItemAs<QLabel>(m_dlg, CReceiveMessageDlg::IDC_COUNTER);
        ASSERT_NE(counter, nullptr);
        if (c.whole) {
            EXPECT_EQ(counter->text(), c.counter);
        } else {
            // U+2026 is the ellipsis a shortened text ends with, so either the whole counter or a
            // shortened form passes.
            EXPECT_TRUE(counter->text() == c.counter || counter->text().endsWith(QChar(0x2026)));
        }
        // The counter's type may shrink as the numbers grow, but not below 7 pixels.
        EXPECT_GE(counter->font().pixelSize(), 7);
        // The pixels the counter's text sets all lie inside the field.
        const QImage shown = SaveArtifact(*m_dlg, QString("receive_window_counter_%1").arg(c.messages));
        // Grabbing the window with the label hidden gives the same picture without the counter's
        // text. The pixels that differ are exactly those the text sets.
        counter->hide();
        // Converted to RGB32 so pixel() compares plain colour values in one format.
        const QImage bare = m_dlg->grab().toImage().convertToFormat(QImage::Format_RGB32);
        counter->show();
        QRect changed;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != bare.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        // The counter must set at least one pixel, and the bounding box of all changed pixels must
        // fit inside the field.
        EXPECT_FALSE(changed.isEmpty());
        EXPECT_TRUE(inside.contains(changed))
            << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
        // A 100 by 40 cut round the counter, enlarged four times, is saved only for inspection;
        // nothing checks it.
        SaveArtifact(shown.copy(230, 0, 100, 40).scaled(400, 160),
                     QString("receive_window_counter_%1_near").arg(c.messages));
    }
}

TEST_F(ReceiveWindowTest, ArrowsAndStripBrowseAndStopAtTheEnds)
{
    ArriveTitles({"first", "second", "third"});
    // The ends are clamped, not wrapped. From 3/3, Next stays put, and three Previous clicks go 2,
    // 1, 1.
    Click(CReceiveMessageDlg::IDC_NEXT);
    EXPECT_EQ(m_dlg->GetCounterText(), "3/3") << "Next on the last changes nothing";
    Click(CReceiveMessageDlg::IDC_PREVIOUS);
    EXPECT_EQ(m_dlg->GetCounterText(), "2/3");
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "second");
    Click(CReceiveMessageDlg::IDC_PREVIOUS);
    Click(CReceiveMessageDlg::IDC_PREVIOUS);
    EXPECT_EQ(m_dlg->GetCounterText(), "1/3") << "Previous on the first changes nothing";
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "first");
    EXPECT_EQ(m_dlg->GetSwitcher()->GetActiveButton(), 0);

    // A strip click jumps straight to a message and sets the button it leaves back to Normal.
    ClickTab(2);
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "third");
    EXPECT_EQ(m_dlg->GetCounterText(), "3/3");
    EXPECT_EQ(m_dlg->GetSwitcher()->GetActiveButton(), 2);
    EXPECT_EQ(m_dlg->GetSwitcher()->GetButton(0)->GetState(), CSwitcherButton::Normal);
}

TEST_F(ReceiveWindowTest, DeletingShowsTheNextOrThePreviousMessage)
{
    struct Case
    {
        int deleteTab;
        const char* counter;
        const char* shown;
    };
    // Deleting the middle of three shows the next, now 2/2. Deleting the last shows the previous,
    // also 2/2. Deleting the first shows the old second as 1/2.
    const Case cases[] = {{1, "2/2", "third"}, {2, "2/2", "second"}, {0, "1/2", "second"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleteTab);
        // Each case starts with an empty list and no window, as left by the two deletes at the end
        // of the case before, so this builds a new window.
        ArriveTitles({"first", "second", "third"});
        ClickTab(c.deleteTab);
        Click(CReceiveMessageDlg::IDC_DELETE);
        EXPECT_EQ(m_dlg->GetCounterText(), c.counter);
        EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), c.shown);
        EXPECT_EQ(TabLabels(), (std::vector<CString>{"1", "2"}));
        EXPECT_EQ(m_received.GetReceivedList().GetCount(), 2);
        // Empty the list for the next case.
        Click(CReceiveMessageDlg::IDC_DELETE);
        Click(CReceiveMessageDlg::IDC_DELETE);
        // Deleting the last message closes the window. The close must be complete before the next
        // case's Arrive builds a new one.
        ASSERT_TRUE(WaitClosed());
    }
}

TEST_F(ReceiveWindowTest, DeletingTheOnlyMessageClosesTheWindowAndTheNextOpensAnew)
{
    Arrive({.title = "only"});
    // Moved away before it closes, so the reopened window's 200,200 shows it does not reuse the
    // old position.
    m_dlg->move(500, 400);
    Click(CReceiveMessageDlg::IDC_DELETE);
    ASSERT_TRUE(WaitClosed());
    // m_nWindowClosed counts the window's own report that it closed.
    EXPECT_EQ(m_received.m_nWindowClosed, 1) << "the window said it closed";
    EXPECT_TRUE(m_received.GetReceivedList().IsEmpty());
    // Even an empty list yields a counter text, "1/0".
    EXPECT_EQ(m_received.GetReceivedList().GetCounterText(false), "1/0");

    Arrive({.title = "again"});
    EXPECT_EQ(m_dlg->pos(), QPoint(200, 200));
    EXPECT_EQ(m_dlg->GetCounterText(), "1 / 1");
    EXPECT_EQ(TabLabels(), (std::vector<CString>{"1"}));
}

TEST_F(ReceiveWindowTest, StoreWritesTheReceivedBoxAsShown)
{
    // The first has an empty user name but a computer name. The second is locked, so what is
    // stored is the text the window shows in its place.
    Arrive({.title = "stored title", .text = "line one\nline two", .user = "", .computer = "BOBPC"});
    Arrive({.title = "secret title", .text = "secret", .password = "pw", .locked = true});
    // Each Store removes the shown message and moves on. Starting from the first stores the plain
    // message, then shows the locked one.
    ClickTab(0);
    Click(CReceiveMessageDlg::IDC_STORE);
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "[Private message]");
    Click(CReceiveMessageDlg::IDC_STORE);
    // Storing the last message closes the window, after which the box is read from disk.
    ASSERT_TRUE(WaitClosed());

    CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
    std::vector<BOXRECORD> records;
    ASSERT_TRUE(box.ReadIndex(records));
    ASSERT_EQ(records.size(), 2u);
    BOXRECORD record;
    CString body;
    // Records are read back in store order: index 0 is the plain message, index 1 the locked one.
    ASSERT_TRUE(box.ReadMessage(0, record, body));
    EXPECT_EQ(record.GetWho(), "BOBPC") << "a sender without a user name is stored by computer name";
    EXPECT_EQ(record.GetTitle(), "stored title");
    EXPECT_EQ(record.GetDate(), "12/12 09:15:00");
    EXPECT_EQ(body, "line one\nline two");
    ASSERT_TRUE(box.ReadMessage(1, record, body));
    EXPECT_EQ(record.GetWho(), "alice");
    EXPECT_EQ(record.GetTitle(), "[Private message]") << "a locked message is stored as shown";
}

TEST_F(ReceiveWindowTest, MessageThatCannotBeStoredStays)
{
    // Message boxes go to the prompt recorder, so the failure can be read instead of waiting on a
    // user; the old handler is restored at the end.
    const MessageBoxHandler previous = InstallPromptMessageBoxHandler();
    CMessageBoxFiles box(CMessageBoxFiles::receivedBox);
    // A folder where the index file belongs: the box cannot be written.
    std::filesystem::create_directory(ToQString(box.GetIndexPath()).toStdString());
    Arrive({.title = "keep me", .text = "body"});
    Click(CReceiveMessageDlg::IDC_STORE);
    // A failed store leaves the window open, the message in the list and its title still shown.
    ASSERT_FALSE(m_dlg.isNull());
    EXPECT_EQ(m_received.GetReceivedList().GetCount(), 1);
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "keep me");
    EXPECT_FALSE(m_prompt.Questions().empty()) << "the failure was shown";
    SetMessageBoxHandler(previous);
}

TEST_F(ReceiveWindowTest, TheReplyStampShowsItsPressedPictureWhileItIsPressed)
{
    Arrive({.title = "stamp me"});
    auto* clip = GetDlgItemAs<CAnimateCtrl>(m_dlg, CReceiveMessageDlg::IDC_STAMP_ANIMATION);
    auto* stamp = GetDlgItemAs<QAbstractButton>(m_dlg, CReceiveMessageDlg::IDC_REPLY);
    // clip is the animation drawn over the stamp. It is already playing once the window shows.
    ASSERT_TRUE(clip && stamp);
    ASSERT_TRUE(clip->IsPlaying());
    // The stamp's place in the window, 64 by 65, the same as one cell of the stamp strip.
    const QRect place(335, 35, 64, 65);
    // Cell 3 of the stamp strip is the pressed reply stamp.
    QImage pressed(64, 65, QImage::Format_RGB32);
    {
        // The painter lives only inside this block, so painting has ended before the image is
        // compared.
        QPainter painter(&pressed);
        // Draws cell 3 at 0,0 with the cell's size. This gives the reference picture of the
        // pressed stamp.
        ASSERT_TRUE(m_settings->GetSkin().GetStampButtonImage()->DrawFrame(0, 0, 3, 64, 65, painter));
    }
    Click(CReceiveMessageDlg::IDC_REPLY);
    // The button is checked down right after the click, so the grab below shows the pressed state.
    ASSERT_TRUE(stamp->isDown());
    const QImage shown = SaveArtifact(*m_dlg, "receive_window_stamp_pressed").copy(place);
    // A pixel-exact match: any frame of the clip left over the stamp would differ.
    EXPECT_EQ(shown, pressed) << "the stopped clip does not cover the pressed stamp";
    // Then the clip plays again over the stamp.
    EXPECT_TRUE(WaitFor([&] { return !stamp->isDown() && clip->IsPlaying() && clip->isVisible(); }));
    EXPECT_NE(SaveArtifact(*m_dlg, "receive_window_stamp_released").copy(place), pressed);
}

TEST_F(ReceiveWindowTest, AMessageArrivingWhileACommandAsksLeavesTheCommandOnItsMessage)
{
    // Automatic adding with its notice on, so commands on an unknown sender's message stop at a
    // notice.
    m_settings->GetSettings().m_nAutoAddressStore = 1;
    m_settings->GetSettings().m_nAddressbookNotice = 1;
    Arrive({.title = "first", .user = "alice", .ip = "127.0.0.91"});
    Arrive({.title = "second", .user = "bob", .ip = "127.0.0.92", .password = "bravo", .locked = true});

    // The password typed for "second" opens "second", though "third" came meanwhile.
    OnNextModal([this](QWidget* modal) {
        Arrive(
            {.title = "third", .user = "carol", .ip = "127.0.0.93", .password = "charlie", .locked = true});
        QTest::keyClicks(GetDlgItem(modal, CPasswordDlg::IDC_PASSWORD), "bravo");
        QTest::mouseClick(GetDlgItem(modal, IDOK), Qt::LeftButton);
    });
    // "second" is shown at this point, so the password dialog belongs to it even though the window
    // has moved on by the time it is answered.
    m_dlg->OnShowPrivate();
    ASSERT_EQ(m_received.GetReceivedList().GetCount(), 3);
    // Index 1 is "second", now open. Index 2 is "third", never given a password.
    EXPECT_FALSE(m_received.GetReceivedList().GetAt(1)->IsLocked());
    EXPECT_TRUE(m_received.GetReceivedList().GetAt(2)->IsLocked());
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "[Private message]")
        << "third is shown, still locked";

    // Deleting "first": "fourth" arrives while the notice is open.
    ClickTab(0);
    OnNextModal([this](QWidget* modal) {
        Arrive({.title = "fourth", .user = "dave", .ip = "127.0.0.94"});
        QTest::mouseClick(GetDlgItem(modal, IDOK), Qt::LeftButton);
    });
    // The delete removes "first" although "fourth" was shown by the time the notice closed.
    Click(CReceiveMessageDlg::IDC_DELETE);
    std::vector<CString> titles;
    for (int i = 0; i < m_received.GetReceivedList().GetCount(); ++i)
        titles.push_back(m_received.GetReceivedList().GetAt(i)->GetTitle());
    EXPECT_EQ(titles, (std::vector<CString>{"second", "third", "fourth"}));
    EXPECT_EQ(TabLabels(), (std::vector<CString>{"1", "2", "3"}));
    EXPECT_EQ(m_received.GetReceivedList().GetCount(), 3);
    std::vector<ADDRPERSON> persons;
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
    // The book holds alice alone: the password command added nobody.
    ASSERT_EQ(persons.size(), 1u);
    EXPECT_EQ(persons[0].GetName(), "alice");
}

TEST_F(ReceiveWindowTest, MessageShowsWithTheSendersColours)
{
    // Each field is three decimal numbers, red green blue. tb and tf set the title's background
    // and text; xb and xf set the body's.
    Arrive({.title = "coloured",
            .text = "body",
            .tb = "10 20 30",
            .tf = "200 100 50",
            .xb = "250 240 230",
            .xf = "0 0 255"});
    auto* title = GetDlgItemAs<CNewRichEdit>(m_dlg, CReceiveMessageDlg::IDC_TITLE);
    auto* body = GetDlgItemAs<CNewRichEdit>(m_dlg, CReceiveMessageDlg::IDC_BODY);
    EXPECT_EQ(title->palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(body->palette().color(QPalette::Base), QColor(250, 240, 230));
    EXPECT_EQ(title->textColor(), QColor(200, 100, 50));
    QTextCursor cursor(body->document());
    // charFormat gives the format of the character before the cursor, so one step forward reads
    // the body's first character.
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 255));

    // A message without colours shows the send window's defaults.
    Arrive({.title = "plain"});
    // These match the tb and xb the screenshot test passes explicitly.
    EXPECT_EQ(title->palette().color(QPalette::Base), QColor(217, 229, 252));
    EXPECT_EQ(body->palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(ReceiveWindowTest, PrintsFromToTitleAndBodyToPdf)
{
    Arrive({.title = "printed title", .text = "first body line\nsecond body line", .user = "carol"});
    const CString pdf = CString(m_homeDir.Path().c_str()) + "/out.pdf";
    // The prompt fake answers the printer dialog with this file, so printing writes a PDF.
    m_prompt.AnswerPrinter(pdf);
    m_dlg->OnPrint();
    ASSERT_TRUE(QFile::exists(ToQString(pdf)));
    QProcess pdftotext;
    // pdftotext with -layout keeps the line spacing and "-" sends the text to standard output. The
    // tool has to be on the path.
    pdftotext.start("pdftotext", {"-layout", ToQString(pdf), "-"});
    // Allows up to 20 seconds for the conversion.
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains("From : carol")) << text.toStdString();
    EXPECT_TRUE(text.contains("To : " + ToQString(m_settings->GetFullName()))) << text.toStdString();
    EXPECT_TRUE(text.contains("Title : printed title")) << text.toStdString();
    EXPECT_TRUE(text.contains("first body line")) << text.toStdString();
    EXPECT_TRUE(text.contains("second body line")) << text.toStdString();

    // The body's own menu prints the same way.
    const CString fromMenu = CString(m_homeDir.Path().c_str()) + "/menu.pdf";
    m_prompt.AnswerPrinter(fromMenu);
    GetDlgItemAs<CNewRichEdit>(m_dlg, CReceiveMessageDlg::IDC_BODY)
        ->OnMenuCommand(CNewRichEdit::ID_EDIT_PRINT);
    // The print from the menu is awaited by polling, while OnPrint's file is expected to exist as
    // soon as it returns.
    EXPECT_TRUE(WaitFor([&fromMenu] { return QFile::exists(ToQString(fromMenu)); }));

    // A cancelled print dialog prints nothing and asks nothing more.
    const std::size_t asked = m_prompt.Questions().size();
    m_dlg->OnPrint();
    EXPECT_EQ(m_prompt.Questions().size(), asked + 1);
}

TEST_F(ReceiveWindowTest, SenderWithoutUserNameIsAddedOnceAsUnknown)
{
    m_settings->GetSettings().m_nAutoAddressStore = 1;
    m_settings->GetSettings().m_nAddressbookNotice = 0;
    // Three messages from one sender. Delete, store and delete each run the automatic adding, yet
    // the book must end with a single entry.
    for (int i = 0; i < 3; ++i)
        Arrive({.title = "anonymous", .user = "", .computer = "NONAME", .ip = "127.0.0.93"});
    Click(CReceiveMessageDlg::IDC_DELETE);
    Click(CReceiveMessageDlg::IDC_STORE);
    Click(CReceiveMessageDlg::IDC_DELETE);
    ASSERT_TRUE(WaitClosed());
    std::vector<ADDRPERSON> persons;
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
    ASSERT_EQ(persons.size(), 1u);
    // A sender without a user name is stored as "Unknown", sent to by computer with no address
    // check. A named sender gets kSendByIP and checkIP 1, as the next test shows.
    EXPECT_EQ(persons[0].GetName(), "Unknown");
    EXPECT_EQ(persons[0].GetComputer(), "NONAME");
    EXPECT_EQ(persons[0].GetIP(), "127.0.0.93");
    EXPECT_EQ(persons[0].sendKind, kSendByComputer);
    EXPECT_EQ(persons[0].checkIP, 0);
    EXPECT_EQ(m_prompt.Unanswered(), 0) << "nothing was asked";
}

TEST_F(ReceiveWindowTest, AddingASenderAsksWhenItsAddressIsKnownUnderAnotherName)
{
    // dave's message later matches his name and address. frank's comes from erin's address, and
    // gina's address is new.
    ASSERT_TRUE(CAddressBookFiles::AppendPerson(CAddressBookFiles::MakeBuddyPerson("dave", "127.0.0.94")));
    ASSERT_TRUE(CAddressBookFiles::AppendPerson(CAddressBookFiles::MakeBuddyPerson("erin", "127.0.0.95")));
    Arrive({.title = "known", .user = "dave", .ip = "127.0.0.94"});
    Arrive({.title = "moved", .user = "frank", .ip = "127.0.0.95"});
    Arrive({.title = "new", .user = "gina", .ip = "127.0.0.96"});

    ClickTab(0);
    m_dlg->OnAddToAddressBook(); // same name and address: nothing
    ClickTab(1);
    // The queued answer accepts the question about an address already in the book.
    m_prompt.AnswerBox(IDOK);
    m_dlg->OnAddToAddressBook();
    ASSERT_FALSE(m_prompt.Questions().empty());
    EXPECT_EQ(m_prompt.Questions().back().text,
              "Same IP address already exist.\n\n - 127.0.0.95\n\nAdd to address-book?");
    ClickTab(2);
    // gina's address is new, so no question is asked and the count stays at one.
    m_dlg->OnAddToAddressBook();
    EXPECT_EQ(m_prompt.Questions().size(), 1u);

    std::vector<ADDRPERSON> persons;
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
    // Appended in the order added: dave, erin, frank, gina.
    ASSERT_EQ(persons.size(), 4u);
    EXPECT_EQ(persons[2].GetName(), "frank");
    EXPECT_EQ(persons[3].GetName(), "gina");
    EXPECT_EQ(persons[3].sendKind, kSendByIP);
    EXPECT_EQ(persons[3].checkIP, 1);

    // The menu item is grey while senders are added automatically.
    m_settings->GetSettings().m_nAutoAddressStore = 1;
    const std::unique_ptr<QMenu> menu = m_dlg->CreateContextMenu();
    // Six items are expected. The fifth (Password) and sixth (adding to the book) are found by
    // index, so reordering the menu changes this test.
    ASSERT_EQ(menu->actions().size(), 6);
    EXPECT_FALSE(menu->actions()[5]->isEnabled());
    EXPECT_FALSE(menu->actions()[4]->isEnabled()) << "Password is grey for an open message";
    // Every item shows its picture from the skin.
    for (QAction* item : menu->actions())
        EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
    // Popped up only to be grabbed for the artifact, then hidden; the unique_ptr deletes it when
    // the test ends.
    menu->popup(m_dlg->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    SaveArtifact(*menu, "receive_window_menu");
    menu->hide();
}

TEST_F(ReceiveWindowTest, AutomaticAddingShowsTheNoticeUntilTicked)
{
    m_settings->GetSettings().m_nAutoAddressStore = 1;
    m_settings->GetSettings().m_nAddressbookNotice = 1;
    // Three senders: the notice tells of a person added, so each is new.
    Arrive({.title = "one", .user = "alice", .ip = "127.0.0.91"});
    Arrive({.title = "two", .user = "bob", .ip = "127.0.0.92"});
    Arrive({.title = "three", .user = "carol", .ip = "127.0.0.93"});
    ClickTab(0);
    CString shown;
    // Queues a hook for the next notice. It keeps the notice's text, optionally ticks its box and
    // presses OK, and must be queued before the click that opens the notice.
    auto answer = [&shown](bool tick) {
        OnNextModal([&shown, tick](QWidget* modal) {
            shown = GetDlgItemText(modal, COnceDisplayDlg::IDC_MESSAGE);
            if (tick)
                QTest::mouseClick(GetDlgItem(modal, COnceDisplayDlg::IDC_CHECK), Qt::LeftButton, {},
                                  QPoint(5, 10));
            QTest::mouseClick(GetDlgItem(modal, IDOK), Qt::LeftButton);
        });
    };
    answer(false);
    Click(CReceiveMessageDlg::IDC_DELETE);
    EXPECT_EQ(shown,
              "alice's address is added to addressbook automatically. \n\n(Modifiable in [Option-Misc])");
    // Left unticked, the saved setting stays at 1, so the next command shows the notice again.
    EXPECT_EQ(ReadSetting("Misc", "AddressbookNotice"), "1");
    answer(true);
    shown.Empty();
    Click(CReceiveMessageDlg::IDC_DELETE);
    EXPECT_EQ(shown,
              "bob's address is added to addressbook automatically. \n\n(Modifiable in [Option-Misc])");
    // Ticking writes 0. carol's delete then shows nothing and is not held up.
    EXPECT_EQ(ReadSetting("Misc", "AddressbookNotice"), "0");
    // No notice now: the command runs straight through.
    Click(CReceiveMessageDlg::IDC_DELETE);
    ASSERT_TRUE(WaitClosed());
    std::vector<ADDRPERSON> persons;
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
    // All three were added, each by the delete of its own message.
    ASSERT_EQ(persons.size(), 3u);
    EXPECT_EQ(persons[2].GetName(), "carol");
}

TEST_F(ReceiveWindowTest, TheAddedNoticeComesOnlyWhenAPersonWasAdded)
{
    ASSERT_TRUE(CAddressBookFiles::AppendPerson(CAddressBookFiles::MakeBuddyPerson("dave", "127.0.0.94")));
    m_settings->GetSettings().m_nAutoAddressStore = 1;
    m_settings->GetSettings().m_nAddressbookNotice = 1;
    // dave stands in the book. erin's address is dave's, so adding her asks first. Her second
    // message finds her not yet added. frank is new.
    Arrive({.title = "known", .user = "dave", .ip = "127.0.0.94"});
    Arrive({.title = "moved", .user = "erin", .ip = "127.0.0.94"});
    Arrive({.title = "again", .user = "erin", .ip = "127.0.0.94"});
    Arrive({.title = "new", .user = "frank", .ip = "127.0.0.96"});
    ClickTab(0);

    // Runs a command; the notice it showed, if any, is read and closed.
    const auto noticeOf = [this](int button) {
        CString shown;
        // Any modal gets OK pressed, but only a COnceDisplayDlg's text is kept. The 1000 is passed
        // as the hook's time limit, and done reports that it has finished.
        const std::shared_ptr<const bool> done = OnNextModal(
            [&shown](QWidget* modal) {
                if (auto* notice = qobject_cast<COnceDisplayDlg*>(modal))
                    shown = GetDlgItemText(notice, COnceDisplayDlg::IDC_MESSAGE);
                QTest::mouseClick(GetDlgItem(modal, IDOK), Qt::LeftButton);
            },
            1000);
        Click(button);
        // A notice would have held the command until it was closed.
        EXPECT_TRUE(WaitFor([&done] { return *done; }));
        return shown;
    };
    // The sender stands in the book already: nothing is added, nothing is said.
    EXPECT_EQ(noticeOf(CReceiveMessageDlg::IDC_DELETE), "");
    // Its address is known under another name: the question declined adds nobody.
    m_prompt.AnswerBox(IDCANCEL);
    EXPECT_EQ(noticeOf(CReceiveMessageDlg::IDC_STORE), "");
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions().back().text,
              "Same IP address already exist.\n\n - 127.0.0.94\n\nAdd to address-book?");
    // Accepted, the person is added and then the notice says so.
    m_prompt.AnswerBox(IDOK);
    // Accepted this time on her second message: she is added, and only then does the notice
    // appear.
    EXPECT_EQ(noticeOf(CReceiveMessageDlg::IDC_DELETE),
              "erin's address is added to addressbook automatically. \n\n(Modifiable in [Option-Misc])");
    EXPECT_EQ(noticeOf(CReceiveMessageDlg::IDC_DELETE),
              "frank's address is added to addressbook automatically. \n\n(Modifiable in [Option-Misc])");
    ASSERT_TRUE(WaitClosed());
    std::vector<ADDRPERSON> persons;
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
    ASSERT_EQ(persons.size(), 3u);
    EXPECT_EQ(persons[1].GetName(), "erin");
    EXPECT_EQ(persons[2].GetName(), "frank");
}

TEST_F(ReceiveWindowTest, AReceivedFileThatCannotBeOpenedIsSaidWhy)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(m_homeDir.Path().c_str()) / "Down";
    fs::create_directories(folder);
    // Both files exist at first; gone.txt is removed later for the missing case.
    for (const char* name : {"gone.txt", "report.xyz"})
        std::ofstream(folder / name) << "data";
    // Built by hand, not through Arrive, so the record can carry two files in their finished state
    // and the folder they lie in.
    auto record = MakeRecord({.title = "files"});
    record->SetHasFiles(TRUE);
    record->SetState(CWSPMessageData::kFilesEnded);
    record->SetIndex(2);
    CStringList names;
    names.AddTail("gone.txt");
    names.AddTail("report.xyz");
    record->CopyFileNames(names);
    record->SetFileFolder(folder.c_str());
    ASSERT_NE(m_received.m_received.Append(std::move(record)), nullptr);
    // Built directly because Arrive would append a record of its own.
    m_dlg = new CReceiveMessageDlg(&m_received, m_settings.get(), &m_draft, &m_placement, m_messenger);
    ASSERT_TRUE(m_dlg->Create());
    QTreeWidget* list = m_dlg->GetFileList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);

    // No program takes the file.
    std::vector<QUrl> asked;
    // The stub records each URL and reports failure, standing for a desktop with no program for
    // the file. The old opener is restored at the end.
    const UrlOpener previous = SetUrlOpenerForTesting([&asked](const QUrl& url) {
        asked.push_back(url);
        return false;
    });
    // Clicks, then double-clicks, the row's centre on the viewport, where a tree widget receives
    // its mouse events.
    const auto open = [list](const char* name) {
        QTreeWidgetItem* row = list->findItems(name, Qt::MatchExactly).value(0);
        ASSERT_NE(row, nullptr) << name;
        const QPoint place = list->visualItemRect(row).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place);
    };
    open("report.xyz");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QUrl::fromLocalFile(QString::fromStdString((folder / "report.xyz").string())));
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions().back().text,
              "Can't open link:\n\nNo program is set up to open the file\n" +
                  CString((folder / "report.xyz").c_str()));
    // A file removed from the folder since is said to be missing.
    fs::remove(folder / "gone.txt");
    open("gone.txt");
    // The missing file is caught before the opener is tried, so the number of URLs asked stays at
    // one.
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_EQ(m_prompt.Questions().size(), 2u);
    EXPECT_EQ(m_prompt.Questions().back().text, "Can't open link:\n\nThe specified file was not found.");
    SetUrlOpenerForTesting(previous);
}

TEST_F(ReceiveWindowTest, MissingSkinFileIsReportedAndLeavesTheTextsBlack)
{
    const MessageBoxHandler previous = InstallPromptMessageBoxHandler();
    // Removed before StartOwner, so the new settings object fails to read the skin and reports it
    // through the prompt handler.
    std::filesystem::remove(ToQString(m_homeDir / "Skin/Default.skn").toStdString());
    // The skin is read when the send window starts.
    StartOwner();
    ASSERT_FALSE(m_prompt.Questions().empty());
    Arrive({.title = "no colours"});
    // Without the skin, the texts beside the message fall back to black.
    EXPECT_EQ(GetDlgItem(m_dlg, CReceiveMessageDlg::IDC_COUNTER)->palette().color(QPalette::WindowText),
              QColor(0, 0, 0));
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "no colours");
    SetMessageBoxHandler(previous);
}

TEST_F(ReceiveWindowTest, WindowWithoutBackgroundPictureKeepsItsNormalSize)
{
    const MessageBoxHandler previous = InstallPromptMessageBoxHandler();
    // Removing the background bitmap before StartOwner makes it go missing when the skin is read.
    std::filesystem::remove(ToQString(m_settings->GetSettings().m_strReceiveBmpPath).toStdString());
    StartOwner();
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    // CString::Find returns -1 when the name is absent.
    EXPECT_NE(m_prompt.Questions()[0].text.Find("Receive.bmp"), -1) << "reported as the other pictures are";
    // The handler is restored before Arrive, so anything the window asks goes through the usual
    // handler.
    SetMessageBoxHandler(previous);
    Arrive({.title = "no picture", .text = "still readable"});
    // Without the picture the window keeps its 410 by 200, and the body keeps its place at 15,35,
    // 190 by 130.
    EXPECT_EQ(m_dlg->size(), QSize(410, 200));
    QWidget* body = GetDlgItem(m_dlg, CReceiveMessageDlg::IDC_BODY);
    EXPECT_TRUE(body->isVisible());
    EXPECT_EQ(body->geometry(), QRect(15, 35, 190, 130));
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_BODY), "still readable");
}

TEST_F(ReceiveWindowTest, EscapeDoesNothingAndClosingOnlyHides)
{
    ArriveTitles({"one", "two"});
    // Escape leaves the window visible.
    QTest::keyClick(m_dlg, Qt::Key_Escape);
    EXPECT_TRUE(m_dlg->isVisible());
    // close only hides: the QPointer stays set, the list keeps both messages and the stamp clip
    // stops.
    m_dlg->close();
    EXPECT_FALSE(m_dlg->isVisible());
    auto* stamp = GetDlgItemAs<CAnimateCtrl>(m_dlg, CReceiveMessageDlg::IDC_STAMP_ANIMATION);
    EXPECT_FALSE(stamp->IsPlaying());
    ASSERT_FALSE(m_dlg.isNull());
    EXPECT_EQ(m_received.GetReceivedList().GetCount(), 2);
    // The next arrival shows the window again and restarts the clip.
    Arrive({.title = "three"});
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->GetCounterText(), "3/3");
    EXPECT_TRUE(stamp->IsPlaying());

    // Dragged by its background.
    const QPoint before = m_dlg->pos();
    // Pressing at 250,80 on the background and moving to 280,100 shifts the window by 30,20.
    QTest::mousePress(m_dlg, Qt::LeftButton, {}, QPoint(250, 80));
    QTest::mouseMove(m_dlg, QPoint(280, 100));
    QTest::mouseRelease(m_dlg, Qt::LeftButton, {}, QPoint(280, 100));
    EXPECT_EQ(m_dlg->pos(), before + QPoint(30, 20));
}

TEST_F(ReceiveWindowTest, ScreenshotsOfAPlainAndAPrivateMessage)
{
    // The time string is given in the sender's format; the window shows it reformatted.
    Arrive({.title = "Lunch at noon?",
            .text = "The usual place, by the window.\nBring the slides if you have them.",
            .user = "alice",
            .time = "Sat,12 Dec 12:05:31",
            .tb = "217 229 252",
            .tf = "30 62 110",
            .xb = "255 255 255",
            .xf = "0 0 0"});
    const QImage plain = SaveArtifact(*m_dlg, "receive_window_plain");
    EXPECT_EQ(plain.size(), QSize(410, 200));
    // Outside the controls the skin's background shows.
    const QImage background(ToQString(m_settings->GetSettings().m_strReceiveBmpPath));
    // No control covers 212,190, so the pixel there must equal the background bitmap's.
    EXPECT_EQ(plain.pixelColor(212, 190), background.pixelColor(212, 190));

    Arrive({.title = "salary",
            .text = "numbers",
            .user = "bob",
            .password = "x",
            .locked = true,
            .time = "Sat,12 Dec 12:07:02"});
    const QImage locked = SaveArtifact(*m_dlg, "receive_window_private");
    // The locked message must look different from the plain one.
    EXPECT_NE(plain, locked);
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "[Private message]");
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_BODY),
              " Input password to show original message.\n Pop up menu and select 'Password'.");
}

// A locked message's text says to pop up the menu and choose Password: a
// right click on that text offers it there, and it opens the message.
TEST_F(ReceiveWindowTest, TheLockedTextsOwnMenuOffersPasswordAndItOpensTheMessage)
{
    Arrive({.title = "salary", .text = "numbers", .user = "bob", .password = "x", .locked = true});
    // Right-clicks the body and chooses the item named choice (none: closes
    // the menu); the items the menu held.
    const auto rightClick = [this](const QString& choice) {
        QStringList items;
        auto* body = GetDlgItemAs<CNewRichEdit>(m_dlg, CReceiveMessageDlg::IDC_BODY);
        // Parented to the window, then deleted explicitly once sendEvent returns, after the menu
        // has closed.
        auto* timer = new QTimer(m_dlg);
        QObject::connect(timer, &QTimer::timeout, [&items, timer, choice] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer->stop();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                items << action->text();
                if (action->text() == choice)
                    chosen = action;
            }
            if (chosen)
                menu->setActiveAction(chosen);
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        timer->start(10);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20),
                                body->viewport()->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(body->viewport(), &click);
        delete timer;
        return items;
    };
    // Queued before the right click: choosing Password opens the password dialog, which is
    // answered with the message's password.
    const auto done = OnNextModal([](QWidget* modal) {
        QTest::keyClicks(GetDlgItem(modal, CPasswordDlg::IDC_PASSWORD), "x");
        QTest::mouseClick(GetDlgItem(modal, IDOK), Qt::LeftButton);
    });
    // The texts keep their ampersand mnemonics.
    EXPECT_EQ(rightClick("&Password..."), (QStringList{"Cu&t", "&Copy", "&Paste", "P&rint", "&Password..."}));
    EXPECT_TRUE(WaitFor([&] { return *done; }));
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_BODY), "numbers");
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "salary");
    // An open message has nothing to unlock.
    EXPECT_EQ(rightClick(QString()), (QStringList{"Cu&t", "&Copy", "&Paste", "P&rint"}));
}

TEST_F(ReceiveWindowTest, ALongTextWithoutBlanksWrapsAnywhere)
{
    // 60000 letters with no blank in them.
    const CString unbroken(60000, 'w');
    Arrive({.title = "long", .text = unbroken});
    auto* body = GetDlgItemAs<CNewRichEdit>(m_dlg, CReceiveMessageDlg::IDC_BODY);
    ASSERT_NE(body, nullptr);
    // A text with no blank switches the body to wrap anywhere. The next ordinary message switches
    // it back to word boundaries.
    EXPECT_EQ(body->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(ToQString(unbroken), body->toPlainText()) << "the text itself is shown unchanged";
    // More than 1000 pixels tall shows the text broke into many lines rather than running as one.
    EXPECT_GT(body->document()->documentLayout()->documentSize().height(), 1000) << "wrapped into many lines";
    // Ordinary text keeps its words whole.
    Arrive({.title = "short", .text = "a few words to read"});
    EXPECT_EQ(body->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// Switching the wrap mode lays the document out again: it must never be the
// previous message's long text that is laid out again, only the new one.
TEST_F(ReceiveWindowTest, TheNextMessageNeverLaysOutTheLongTextBeforeIt)
{
    // Right-to-left letters without a blank, as a flood might send them.
    CString unbroken;
    // 32400 letters, each two bytes, with no blank.
    for (int i = 0; i < 32400; ++i)
        unbroken += "\xd8\xa8"; // U+0628
    Arrive({.title = "long", .text = unbroken});
    auto* body = GetDlgItemAs<CNewRichEdit>(m_dlg, CReceiveMessageDlg::IDC_BODY);
    ASSERT_NE(body, nullptr);
    QAbstractTextDocumentLayout* layout = body->document()->documentLayout();
    EXPECT_GT(layout->documentSize().height(), 1000); // laid out, as on screen
    // record is connected to both layout signals, so each layout report logs the document's
    // character count.
    std::vector<int> laidOut;                         // the characters of the document at each layout
    const auto record = [&] { laidOut.push_back(body->document()->characterCount()); };
    QObject::connect(layout, &QAbstractTextDocumentLayout::update, body, record);
    QObject::connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, body, record);
    Arrive({.title = "short", .text = "hello"});
    // Asking for the size forces any pending layout to run before the counts are read.
    layout->documentSize();
    EXPECT_EQ(body->toPlainText(), "hello");
    EXPECT_EQ(body->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_FALSE(laidOut.empty());
    // The long text counts over 32400 characters. "hello" counts 6 with the closing paragraph
    // separator, so every logged count must be below 100.
    for (const int characters : laidOut)
        EXPECT_LT(characters, 100) << "the previous text was laid out again";
}
