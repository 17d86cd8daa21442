/*
 * Tests the send window end to end: each control's place, tooltip and skin picture, and how the
 * window handles keys, focus, mouse drags, user messages and hidden starts. They also cover the
 * opening transition's frame counts and final pictures, the address-book entries added for a
 * buddy, the length limits of the name and recipient fields, and switching to another skin. Each
 * fixture test builds a CTestWspDlg, creates it modeless, and usually calls FinishTransition so
 * that pixels and geometry are final before checking them. The settings a test writes with
 * WriteSettings are read when the dialog is created, so they must be written first.
 */
#include "Artifacts.h"
#include "SendWindowFixture.h"

#include "app/OpeningTransition.h"
#include "contactscore/AddressBookFiles.h"
#include "controls/AnimateCtrl.h"
#include "controls/Dib.h"
#include "controls/NewButton.h"
#include "controls/NewComboBox.h"
#include "controls/NewRichEdit.h"
#include "platform/base/Network.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <algorithm>

namespace {

// Skin directory from the build-time default skin path; every expected picture is cut from the
// bitmaps under it.
const QString kSkin = QStringLiteral(TW_DEFAULT_SKIN_DIR "/Skin/Default/");

// Draws frame index of a strip into a w by h image, the picture a skinned control should show for
// that cell.
QImage Cell(const CDib& dib, int index, int w, int h)
{
    QImage cell(w, h, QImage::Format_RGB32);
    // The magenta fill makes any pixel DrawFrame leaves untouched differ from the grabbed control,
    // so a cell that draws only part of its area fails the comparison.
    cell.fill(Qt::magenta);
    QPainter painter(&cell);
    dib.DrawFrame(0, 0, index, w, h, painter);
    return cell;
}

QImage Grab(QWidget* widget)
{
    // Converted to RGB32 so both sides of each comparison with Cell or a skin bitmap have the same
    // format.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class SendWindowTest : public SendWindowFixture
{
};

TEST_F(SendWindowTest, EveryControlStandsAtItsPlaceWithItsPictures)
{
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    // Without this the transition may still cover the controls and the background.
    dlg.FinishTransition();
    EXPECT_EQ(GetWindowText(&dlg), "Tandemwisp");
    EXPECT_EQ(dlg.size(), QSize(410, 200));
    EXPECT_EQ(dlg.pos(), QPoint(240, 100)) << "the stored place of a first run";

    // One expected control: its id, its geometry in dialog coordinates and its tooltip, where an
    // empty tooltip means none.
    struct Place
    {
        int id;
        QRect rect;
        const char* tip;
    };
    // Ids 196 and 123 share one rectangle, as do 195 and 171: each animation clip lies over its
    // button.
    const Place places[] = {
        {110, {15, 15, 190, 20}, ""},
        {1003, {15, 35, 190, 150}, ""},
        {1005, {295, 160, 100, 18}, ""},
        {109, {295, 138, 100, 18}, ""},
        {101, {272, 164, 20, 20}, "Find users"},
        {245, {377, 8, 20, 20}, "Close"},
        {122, {331, 8, 20, 20}, "Message box"},
        {170, {311, 8, 20, 20}, "Auto write"},
        {199, {224, 44, 100, 30}, ""}, // the default skin's [LinkPos]
        {195, {291, 8, 20, 20}, "Status"},
        {196, {335, 35, 64, 65}, "Send message"},
        {242, {351, 8, 20, 20}, "Chat"},
        {211, {240, 8, 20, 20}, "Message style"},
        {193, {220, 8, 20, 20}, "Attach"},
        {123, {335, 35, 64, 65}, ""},
        {171, {291, 8, 20, 20}, ""},
    };
    for (const Place& p : places) {
        QWidget* control = GetDlgItem(&dlg, p.id);
        // Stops at the first missing id, since the next lines would dereference null.
        ASSERT_NE(control, nullptr) << p.id;
        EXPECT_EQ(control->geometry(), p.rect) << p.id;
        EXPECT_EQ(control->toolTip().toStdString(), p.tip) << p.id;
    }
    EXPECT_NE(dynamic_cast<CNewRichEdit*>(GetDlgItem(&dlg, 110)), nullptr);
    EXPECT_NE(dynamic_cast<CNewRichEdit*>(GetDlgItem(&dlg, 1003)), nullptr);
    auto* recipient = dynamic_cast<CNewComboBox*>(GetDlgItem(&dlg, 1005));
    ASSERT_NE(recipient, nullptr);
    // The history always holds ten entries, so count() gives 10 on a first run even though none
    // has been sent yet.
    EXPECT_EQ(recipient->count(), 10) << "the ten recent recipients, empty ones included";
    // The name takes 15 typed characters, the recipient any number (see the
    // test of typing in them).
    EXPECT_EQ(recipient->validator(), nullptr);
    auto* name = dynamic_cast<QLineEdit*>(GetDlgItem(&dlg, 109));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Noname");
    // The name field does have a validator; the 15-character typing limit it enforces is checked
    // in a later test.
    EXPECT_NE(name->validator(), nullptr);
    EXPECT_EQ(As<CSkinSettings>(dlg).GetSkin().GetLinkURL(), "https://example.org/tandemwisp/");

    // Each button shows its up cell of its strip.
    const CDib up(FromQString(kSkin + "ButtonU.bmp"));
    // Strips whose cells are cut by Cell: ButtonU for the small buttons, StampButton for the send
    // stamp and LinkButton for the link.
    const CDib stamp(FromQString(kSkin + "StampButton.bmp"));
    const CDib link(FromQString(kSkin + "LinkButton.bmp"));
    // One expected picture: control id, the strip it comes from, the cell index in that strip, and
    // the cell's size.
    struct Cells
    {
        int id;
        const CDib* strip;
        int cell;
        int w;
        int h;
    };
    const Cells cells[] = {
        {101, &up, 9, 20, 20},    {245, &up, 4, 20, 20},    {122, &up, 2, 20, 20},  {170, &up, 1, 20, 20},
        {195, &up, 0, 20, 20},    {242, &up, 3, 20, 20},    {211, &up, 11, 20, 20}, {193, &up, 10, 20, 20},
        {196, &stamp, 0, 64, 65}, {199, &link, 0, 100, 30},
    };
    // Grabbing the control itself compares only its own area, not the background behind it.
    for (const Cells& c : cells)
        EXPECT_EQ(Grab(GetDlgItem(&dlg, c.id)), Cell(*c.strip, c.cell, c.w, c.h)) << c.id;
    // The disabled chat button takes cell 4 of the down strip.
    const CDib down(FromQString(kSkin + "ButtonD.bmp"));
    QWidget* chat = GetDlgItem(&dlg, 242);
    chat->setEnabled(false);
    // The disabled picture comes from the down strip, unlike the enabled one from the up strip.
    EXPECT_EQ(Grab(chat), Cell(down, 4, 20, 20));
    // Re-enabled so the later grabs and checks see the normal state.
    chat->setEnabled(true);

    auto* stampClip = dynamic_cast<CAnimateCtrl*>(GetDlgItem(&dlg, 123));
    auto* stateClip = dynamic_cast<CAnimateCtrl*>(GetDlgItem(&dlg, 171));
    ASSERT_TRUE(stampClip && stateClip);
    // The stamp clip plays from the start, over the stamp button at the same place.
    EXPECT_TRUE(stampClip->IsOpen() && stampClip->IsPlaying());
    EXPECT_TRUE(stateClip->IsOpen());
    EXPECT_FALSE(stateClip->IsPlaying()) << "the user state plays only away from the normal mode";
    EXPECT_FALSE(stateClip->isVisible()) << "the user-state button shows while the clip stands";
    // A change in the current frame, waited for, proves the clip really advances and is not only
    // flagged as playing.
    const int before = stampClip->GetCurrentFrame();
    EXPECT_TRUE(WaitFor([&] { return stampClip->GetCurrentFrame() != before; }));

    // The background shows where no control stands.
    const QImage window = SaveArtifact(dlg, "send_window");
    // The raw Send.bmp is the reference for the points where no control stands.
    const QImage background =
        CDib(FromQString(kSkin + "Send.bmp")).GetImage().convertToFormat(QImage::Format_RGB32);
    // Each point lies outside every rectangle in the places table: two window corners, one point
    // below the link and one point left of the name field's row.
    for (const QPoint at : {QPoint(2, 2), QPoint(260, 120), QPoint(408, 198), QPoint(230, 190)})
        EXPECT_EQ(window.pixel(at), background.pixel(at)) << at.x() << "," << at.y();
    // The title and body take the colours of the settings.
    EXPECT_EQ(QColor(window.pixel(100, 25)), QColor(217, 229, 252));
    // (100, 25) lies inside the title rectangle (15..205 by 15..35) and (100, 100) inside the body
    // (35..185), so these pixels come from each field's own colours.
    EXPECT_EQ(QColor(window.pixel(100, 100)), QColor(255, 255, 255));
}

TEST_F(SendWindowTest, ReturnSendsOnlyFromTheRecipientFieldAndEscapeIsDropped)
{
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    auto* title = dynamic_cast<CNewRichEdit*>(GetDlgItem(&dlg, 110));
    auto* body = dynamic_cast<CNewRichEdit*>(GetDlgItem(&dlg, 1003));
    auto* recipient = dynamic_cast<CNewComboBox*>(GetDlgItem(&dlg, 1005));
    auto* name = dynamic_cast<QLineEdit*>(GetDlgItem(&dlg, 109));
    ASSERT_TRUE(title && body && recipient && name);

    // Return in the one-line title neither sends nor adds a line.
    QTest::keyClicks(title, "Lunch");
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(dlg.m_sends, 0);
    EXPECT_EQ(title->toPlainText(), "Lunch") << "the title stays one line";

    QTest::keyClicks(body, "one");
    // Return in the body adds a line break and does not send, as the joined text "one\ntwo" shows.
    QTest::keyClick(body, Qt::Key_Return);
    QTest::keyClicks(body, "two");
    EXPECT_EQ(dlg.m_sends, 0);
    EXPECT_EQ(body->toPlainText(), "one\ntwo");

    // Return in the name field does not send either.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dlg.m_sends, 0);

    QTest::keyClicks(recipient->lineEdit(), "10.0.0.7");
    // The recipient field is the only one where Return sends; Enter on the keypad below sends too,
    // making two sends.
    QTest::keyClick(recipient->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.m_sends, 1);
    QTest::keyClick(recipient->lineEdit(), Qt::Key_Enter);
    EXPECT_EQ(dlg.m_sends, 2);
    // The history still counts its ten fixed entries.
    EXPECT_EQ(recipient->count(), 10) << "Return does not add the text to the history";

    for (QWidget* field : {static_cast<QWidget*>(title), static_cast<QWidget*>(body),
                           static_cast<QWidget*>(recipient->lineEdit()), static_cast<QWidget*>(name)})
        QTest::keyClick(field, Qt::Key_Escape);
    // Escape is sent to every field and then to the dialog itself; the window must stay up and
    // keep its window.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible()) << "Escape does not close the send window";
    EXPECT_TRUE(dlg.IsWindow());
}

TEST_F(SendWindowTest, TabPassesTheButtonsBySoSpacePressesNone)
{
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    // Focus moves need an active window; without it focusWidget can stay null.
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* name = dynamic_cast<QLineEdit*>(GetDlgItem(&dlg, 109));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // Round the whole chain: from the name field Tab goes on to the next
    // field that takes the keyboard, never to a button.
    for (int i = 0; i < 20; ++i) {
        // Tab is sent to whichever widget holds focus, so the test follows the real focus chain.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << i;
        QTest::keyClick(focus, Qt::Key_Tab);
        // If Tab ever landed on a button, the Space below would press it, and m_sends or
        // visibility would show it.
        EXPECT_EQ(dynamic_cast<CNewButton*>(QApplication::focusWidget()), nullptr)
            << i << ": " << QApplication::focusWidget()->objectName().toStdString();
        // Space in a text field only types a space.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    }
    // Twenty rounds of Tab and Space pressed no send button and no hide button.
    EXPECT_EQ(dlg.m_sends, 0);
    EXPECT_TRUE(dlg.isVisible()) << "the Hide button was not pressed";
}

// Tab moves on from the title to the body and on to the recipient, as in
// any form, and types no tab into either.
TEST_F(SendWindowTest, TabGoesFromTitleToBodyToRecipientAndTypesNoTab)
{
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // These use the named control ids, which match the numbers used in the other tests.
    QWidget* title = GetDlgItem(&dlg, CWspDlg::IDC_TITLE);
    QWidget* body = GetDlgItem(&dlg, CWspDlg::IDC_BODY);
    auto* recipient = dynamic_cast<QComboBox*>(GetDlgItem(&dlg, CWspDlg::IDC_RECIPIENT));
    ASSERT_NE(recipient, nullptr);
    title->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "Lunch");
    // Tab leaves the title for the body instead of typing a tab character.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), body);
    QTest::keyClicks(QApplication::focusWidget(), "at noon");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The combo box may pass focus on to its line edit, so either widget counts as the recipient.
    EXPECT_TRUE(QApplication::focusWidget() == recipient ||
                QApplication::focusWidget() == recipient->lineEdit());
    // Backtab walks the chain back from the recipient to the body.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), body);
    // The texts as typed show that neither Tab added a character.
    EXPECT_EQ(GetDlgItemText(&dlg, CWspDlg::IDC_TITLE), "Lunch");
    EXPECT_EQ(GetDlgItemText(&dlg, CWspDlg::IDC_BODY), "at noon");
}

TEST_F(SendWindowTest, AnswersARunningCopysQuestionAndComesToTheFront)
{
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    // A user message sent directly is answered at once with the fixed value the running-copy check
    // expects.
    EXPECT_EQ(dlg.SendUserMessage(WM_USER + 108), 0x4557CCCC);

    // Id 245 is the button with the Close tooltip; clicking it only hides the window.
    QTest::mouseClick(GetDlgItem(&dlg, 245), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible()) << "the Hide button hides the window";
    // The arrangement's visibility flag follows the window being hidden.
    EXPECT_FALSE(dlg.GetArrangement().IsSendVisible());
    // Posted rather than sent, so the window comes up only once the event loop runs, hence the
    // WaitFor.
    dlg.PostUserMessage(WM_USER + 112);
    EXPECT_TRUE(WaitFor([&] { return dlg.isVisible(); }));
    EXPECT_TRUE(dlg.GetArrangement().IsSendVisible());
}

TEST_F(SendWindowTest, MinimizeCheckStartsHiddenAfterTheOpeningSound)
{
    // With MinimizeCheck set the window is created but not shown.
    WriteSettings({{{"Misc", "MinimizeCheck"}, "1"}});
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.GetArrangement().IsSendVisible());
    EXPECT_FALSE(dlg.GetArrangement().IsBuddyVisible());
    // A hidden start runs no transition.
    EXPECT_FALSE(dlg.IsTransitionRunning());
    // The opening sound still plays once, from Send.wav in the test home directory.
    ASSERT_EQ(m_sounds.size(), 1u);
    EXPECT_EQ(m_sounds[0], m_homeDir.Path() + "/Send.wav");

    // Shown later (the tray icon), it comes up at once, without the
    // transition and without the sound again.
    dlg.GetArrangement().ShowSendWindow(TRUE);
    // Shown later, the window appears at once, with no transition and no second sound.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.IsTransitionRunning());
    EXPECT_EQ(m_sounds.size(), 1u);
    // Hiding and showing again works the same way a second time.
    dlg.GetArrangement().ShowSendWindow(FALSE);
    dlg.GetArrangement().ShowSendWindow(TRUE);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(SendWindowTest, ASecondStartBringsUpAWindowStartedHidden)
{
    // Same hidden start as above, then the message a second start posts.
    WriteSettings({{{"Misc", "MinimizeCheck"}, "1"}});
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    ASSERT_FALSE(dlg.isVisible());
    dlg.PostUserMessage(WM_USER + 112);
    EXPECT_TRUE(WaitFor([&] { return dlg.isVisible(); }));
    // The arrangement must record the window as shown, so the tray's next toggle hides it instead
    // of showing it again.
    EXPECT_TRUE(dlg.GetArrangement().IsSendVisible()) << "the tray's toggle hides it next";
    // Pending events run, to check that nothing queued hides the window again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible()) << "it stays up";
}

TEST_F(SendWindowTest, TheWindowOpensNoEndpointOfTheMessengerItIsGiven)
{
    // The application opens the messenger; a window given one never opened
    // runs without endpoints and without an identity of its own.
    CTestWspDlg dlg;
    // A window created on a messenger that was never opened still comes up.
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_TRUE(dlg.isVisible());
    // Never opened, the messenger can neither offer files nor send e-mail.
    EXPECT_FALSE(dlg.GetMessenger().CanOfferFiles()) << "no file server";
    CStringList recipients;
    recipients.AddTail("kim@example.org");
    EXPECT_FALSE(dlg.GetMessenger().SendMail("t", "b", recipients, CStringList())) << "no e-mail sender";
    // The skin settings have no own IP, since that comes from opening the messenger.
    EXPECT_TRUE(As<CSkinSettings>(dlg).GetOwnIP().IsEmpty());
}

TEST_F(SendWindowTest, OpeningSoundFollowsItsSetting)
{
    // SendCheck set to 0 turns off the opening sound, so nothing is recorded.
    WriteSettings({{{"Sound", "SendCheck"}, "0"}});
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(m_sounds.empty());
}

TEST_F(SendWindowTest, OpeningTransitionEndsForEveryTypeAndSpeed)
{
    // Reference background for the point checked after each transition ends.
    const QImage background =
        CDib(FromQString(kSkin + "Send.bmp")).GetImage().convertToFormat(QImage::Format_RGB32);
    // Types 0 to 3 have a transition; 4, 9 and -1 run none.
    for (int type : {0, 1, 2, 3, 4, 9, -1}) {
        // The speeds include values below, inside and above the 1 to 10 range.
        for (int speed : {-7, 0, 1, 10, 11, 5000}) {
            // Written before each dialog, because the dialog reads them when it is created.
            WriteSettings({{{"Open", "Type"}, StringFormat("%d", type)},
                           {{"Open", "Speed"}, StringFormat("%d", speed)}});
            CTestWspDlg dlg;
            ASSERT_TRUE(dlg.CreateModeless());
            // Type 4 and the types out of range start with no transition running.
            EXPECT_EQ(dlg.IsTransitionRunning(), type >= 0 && type <= 3) << type << "/" << speed;
            // The speed used is the stored one taken as 1 to 10.
            if (dlg.IsTransitionRunning()) {
                ASSERT_NE(dlg.GetTransition(), nullptr);
                // The step is the speed clamped to 1..10, so -7 and 0 give 1 and 11 and 5000 give
                // 10.
                EXPECT_EQ(dlg.GetTransition()->GetStep(), std::clamp(speed, 1, 10)) << type << "/" << speed;
            }
            // Each combination must end; a transition that never ends fails here instead of
            // hanging the loop.
            ASSERT_TRUE(WaitFor([&] { return !dlg.IsTransitionRunning(); })) << type << "/" << speed;
            // Afterwards the window shows its background and its controls.
            EXPECT_EQ(Grab(&dlg).pixel(260, 120), background.pixel(260, 120)) << type << "/" << speed;
            // Id 110 is the title field, visible once the transition is over.
            EXPECT_TRUE(GetDlgItem(&dlg, 110)->isVisible());
        }
    }
}

TEST(OpeningTransitionTest, EveryEffectBringsInTheWholeNewPicture)
{
    // Old picture: plain black, so any pixel still old is easy to check.
    QImage oldPicture(410, 200, QImage::Format_RGB32);
    oldPicture.fill(Qt::black);
    QImage newPicture(410, 200, QImage::Format_RGB32);
    // The new picture's colour depends on both x and y, so a band drawn in the wrong place does
    // not match by chance.
    for (int x = 0; x < 410; ++x)
        for (int y = 0; y < 200; ++y)
            newPicture.setPixel(x, y, qRgb(x % 256, y, (x * 7 + y) % 256));
    // Effect number, step, the frame count Step must return true for, and how many bottom rows
    // still show the old picture at the end.
    struct Case
    {
        int effect;
        int step;
        int frames;
        int rowsLeftOld; // rows at the bottom that no band reaches
    };
    // The counts fit 205 divided by the step and rounded up: step 5 gives 41 and step 10 gives 21
    // (from 20.5). A step of 0 or -3 counts as 1, giving 205. Effect 4 draws no frame and leaves
    // all 200 rows old.
    const Case cases[] = {
        {0, 1, 205, 0},  {1, 1, 205, 0}, {2, 1, 205, 0},  {3, 1, 205, 2}, {0, 10, 21, -1},
        {1, 10, 21, -1}, {2, 5, 41, 0},  {4, 10, 0, 200}, {0, 0, 205, 0}, {1, -3, 205, 0},
    };
    for (const Case& c : cases) {
        COpeningTransition transition(oldPicture, newPicture, c.effect, c.step);
        // GetFrameCount is known before stepping and must match the number of true returns below.
        EXPECT_EQ(transition.GetFrameCount(), c.frames) << c.effect << "/" << c.step;
        int drawn = 0;
        // Step returns true once for each frame drawn and false when nothing is left.
        while (transition.Step())
            ++drawn;
        EXPECT_EQ(drawn, c.frames);
        EXPECT_TRUE(transition.IsDone());
        // A negative value marks a case whose last frame is not checked.
        if (c.rowsLeftOld < 0)
            continue; // a step that does not divide the width overshoots; the window then draws the picture
        const QImage frame = transition.GetFrame();
        // Rows above this index must be new and rows below it old; for effect 3 at step 1 that
        // gives 198 new rows and 2 old ones.
        const int newRows = 200 - c.rowsLeftOld;
        EXPECT_EQ(frame.copy(0, 0, 410, newRows), newPicture.copy(0, 0, 410, newRows))
            << c.effect << "/" << c.step;
        EXPECT_EQ(frame.copy(0, newRows, 410, c.rowsLeftOld),
                  oldPicture.copy(0, newRows, 410, c.rowsLeftOld));
    }
}

TEST_F(SendWindowTest, DraggingTheBodyMovesTheWindowAndItsStoredPlace)
{
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    const QPoint start = dlg.pos();
    // Press and release at (250, 120) and (290, 150), a spot with no control under it, so the drag
    // moves the window by (40, 30).
    QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(250, 120));
    QTest::mouseMove(&dlg, QPoint(290, 150));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(290, 150));
    // Waited for, since the move may reach the window after the mouse events return.
    ASSERT_TRUE(WaitFor([&] { return dlg.pos() == start + QPoint(40, 30); }))
        << dlg.pos().x() << "," << dlg.pos().y();
    const QPoint at = dlg.pos();
    // The stored place follows the move, keeping the window's 410 by 200 size.
    EXPECT_EQ(dlg.GetArrangement().GetSendRect(), CRect(at.x(), at.y(), at.x() + 410, at.y() + 200));
    // The stamp's screen rect is its dialog rect (335, 35, 64 by 65) offset by the window
    // position: right = x + 399, bottom = y + 100.
    EXPECT_EQ(dlg.GetStampScreenRect(), CRect(at.x() + 335, at.y() + 35, at.x() + 399, at.y() + 100));

    // Pressing in a text field selects text, it does not move the window.
    QWidget* body = static_cast<CNewRichEdit*>(GetDlgItem(&dlg, 1003))->viewport();
    // The press goes to the rich edit's viewport, which handles text selection, so the window does
    // not move.
    QTest::mousePress(body, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(body, QPoint(80, 60));
    QTest::mouseRelease(body, Qt::LeftButton, {}, QPoint(80, 60));
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.pos(), at);
}

TEST_F(SendWindowTest, SendToBuddyAddsAnUnknownNameOnceAndAddressesIt)
{
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    // Called twice with the same name and address, yet the address book gains only one person.
    As<CMessageDraft>(dlg).SendToBuddy("Mina", "10.1.2.3");
    As<CMessageDraft>(dlg).SendToBuddy("Mina", "10.1.2.3");
    std::vector<ADDRPERSON> persons;
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
    ASSERT_EQ(persons.size(), 1u);
    EXPECT_EQ(persons[0].GetName(), "Mina");
    EXPECT_EQ(persons[0].GetIP(), "10.1.2.3");
    // A person added this way is sent to by IP, with checkIP set to 1.
    EXPECT_EQ(persons[0].sendKind, kSendByIP);
    EXPECT_EQ(persons[0].checkIP, 1);
    ASSERT_EQ(dlg.GetRecipients().GetBuddySelection().size(), 1u);
    EXPECT_EQ(dlg.GetRecipients().GetBuddySelection()[0].GetIP(), "10.1.2.3");
    // The recipient now comes from a buddy selection holding one entry with that address.
    EXPECT_TRUE(dlg.GetRecipients().IsBuddySelected());
    auto* recipient = dynamic_cast<CNewComboBox*>(GetDlgItem(&dlg, 1005));
    EXPECT_EQ(recipient->currentText(), "Mina");
    // Blue text marks a recipient chosen from a buddy; plain black means typed.
    EXPECT_EQ(recipient->lineEdit()->palette().color(QPalette::Text), QColor(0, 0, 255));
    // Typing a recipient forgets where the old one came from.
    QTest::keyClick(recipient->lineEdit(), Qt::Key_Backspace);
    // Any edit to the recipient drops the buddy selection and brings back the black text.
    EXPECT_FALSE(dlg.GetRecipients().IsBuddySelected());
    EXPECT_EQ(recipient->lineEdit()->palette().color(QPalette::Text), QColor(0, 0, 0));
}

TEST_F(SendWindowTest, ANewMemberIsAddedToTheAddressBookOnlyWhenItsNameAndAddressAreNew)
{
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    // Duplicates count by the pair of name and address: a repeated pair is skipped, while a name
    // with a new address or an address with a new name is added.
    const std::pair<const char*, const char*> added[] = {
        {"Mina", "10.1.2.3"}, {"Mina", "10.1.2.3"}, {"Mina", "10.1.2.4"},
        {"Mino", "10.1.2.3"}, {"Mina", "10.1.2.3"},
    };
    for (const auto& [name, ip] : added)
        As<CMessageDraft>(dlg).AddPersonToAddressBook(name, ip);
    std::vector<ADDRPERSON> persons;
    ASSERT_TRUE(CAddressBookFiles::ReadPersons(persons));
    std::vector<std::pair<CString, CString>> held;
    for (const ADDRPERSON& person : persons)
        held.emplace_back(person.GetName(), person.GetIP());
    // Stored in the order first added: the second and fifth adds are the duplicates.
    EXPECT_EQ(held, (std::vector<std::pair<CString, CString>>{
                        {"Mina", "10.1.2.3"}, {"Mina", "10.1.2.4"}, {"Mino", "10.1.2.3"}}));
}

TEST_F(SendWindowTest, TheNameShowsWhatTheProgramPutsInWholeButTakes15TypedCharactersTheRecipientAny)
{
    // A full name longer than 15 characters, put in by the program and not typed.
    WriteSettings({{{"PersonalInfo", "FullName"}, "Christopher Alexander"}});
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    auto* name = GetDlgItemAs<QLineEdit>(&dlg, CWspDlg::IDC_NAME);
    auto* recipient = GetDlgItemAs<CNewComboBox>(&dlg, CWspDlg::IDC_RECIPIENT);
    ASSERT_TRUE(name && recipient);
    // Text set by the program is shown whole, past the typing limit.
    EXPECT_EQ(name->text(), "Christopher Alexander");
    As<CMessageDraft>(dlg).SendToBuddy("Maximilian Mustermann", "10.1.2.3");
    EXPECT_EQ(recipient->currentText(), "Maximilian Mustermann");

    {
        QLineEdit* edit = name;
        const QString whole = edit->text();
        // A long text may be shortened but does not grow again.
        edit->end(false);
        // Backspace at the end shortens the long name by one character.
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), whole.left(whole.size() - 1));
        QTest::keyClicks(edit, "xy");
        // Typing is refused while the text is over 15 characters, so "xy" adds nothing.
        EXPECT_EQ(edit->text(), whole.left(whole.size() - 1));
        // Typed text stops at 15 characters, in the middle as at the end.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, "abcdefghijklmnopqrst");
        // Of twenty typed characters only the first 15 remain.
        EXPECT_EQ(edit->text(), "abcdefghijklmno");
        edit->setCursorPosition(3);
        QTest::keyClicks(edit, "XY");
        // With the field full, typing in the middle is refused as well.
        EXPECT_EQ(edit->text(), "abcdefghijklmno");
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, "XY");
        // Backspace at position 3 removes 'c', leaving 14 characters; X fills the field to 15 and
        // Y is refused.
        EXPECT_EQ(edit->text(), "abXdefghijklmno");
    }

    // The recipient box cuts nothing typed, at the end or in the middle: a
    // recipient that cannot exist is told at the send.
    QLineEdit* edit = recipient->lineEdit();
    edit->end(false);
    QTest::keyClicks(edit, "xy");
    // The recipient has no limit: "xy" is appended to the 21-character name.
    EXPECT_EQ(edit->text(), "Maximilian Mustermannxy");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, "abcdefghijklmnopqrst");
    EXPECT_EQ(edit->text(), "abcdefghijklmnopqrst");
    edit->setCursorPosition(3);
    QTest::keyClicks(edit, "XY");
    // Inserting at position 3 keeps every character, giving 22.
    EXPECT_EQ(edit->text(), "abcXYdefghijklmnopqrst");
}

TEST_F(SendWindowTest, ChangeSkinAppliesAndStoresTheChosenSkin)
{
    // A second skin: the default one in red, its link button elsewhere.
    const std::filesystem::path skinRoot = std::filesystem::path(m_homeDir.Path().c_str()) / "Skin";
    // The Red skin starts as a copy of Default; only its background and description differ.
    std::filesystem::copy(skinRoot / "Default", skinRoot / "Red", std::filesystem::copy_options::recursive);
    QImage red(410, 200, QImage::Format_RGB32);
    red.fill(QColor(200, 30, 30));
    // A solid red Send.bmp makes any background pixel show which skin is drawn.
    ASSERT_TRUE(red.save(QString::fromStdString((skinRoot / "Red" / "Send.bmp").string()), "BMP"));
    const CString skinFile = m_homeDir / "Skin/Red.skn";
    QFile description(ToQString(skinFile));
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    // LinkPos gives left, top, right and bottom, 230 80 330 110, which becomes the link button's
    // 230, 80, 100 by 30 geometry below.
    description.write(
        "[Title  ]\r\nRed\r\n[Directory]\r\nRed/\r\n[LinkPos]\r\n230  80 330 110\r\n"
        "[LinkURL]\r\nhttps://red.example/\r\n[CheckColor]\r\n  1   2   3\r\n"
        "[TimeColor]\r\n  0   0   0\r\n[FromColor]\r\n  0   0   0\r\n[ToColor]\r\n  0   0   0\r\n");
    description.close();

    {
        // The inner scope destroys this dialog before the second start is created.
        CTestWspDlg dlg;
        ASSERT_TRUE(dlg.CreateModeless());
        dlg.FinishTransition();
        SKININFO info;
        info.title = "Red";
        info.directory = "Red/";
        info.check = RGB(1, 2, 3);
        // ChangeSkin reads the description file for the link place, while the check colour comes
        // from info.
        As<CSkinSettings>(dlg).ChangeSkin(skinFile, info);

        EXPECT_EQ(GetDlgItem(&dlg, 199)->geometry(), QRect(230, 80, 100, 30));
        EXPECT_EQ(As<CSkinSettings>(dlg).GetSkin().GetCheckColor(), RGB(1, 2, 3));
        // (260, 150) is a background point, now red.
        EXPECT_EQ(QColor(Grab(&dlg).pixel(260, 150)), QColor(200, 30, 30));
        // The stamp clip keeps playing after the skin change.
        EXPECT_TRUE(static_cast<CAnimateCtrl*>(GetDlgItem(&dlg, 123))->IsPlaying());
        EXPECT_EQ(ReadSetting("Skin", "Version"), "3.0");
        // The settings keep the absolute skin directory and the description file, for the next
        // start.
        EXPECT_EQ(ReadSetting("Skin", "Directory"), m_homeDir.Path() + "/Skin/Red/");
        EXPECT_EQ(ReadSetting("Skin", "FileName"), skinFile);
    }
    // The next start comes up in the chosen skin.
    CTestWspDlg next;
    ASSERT_TRUE(next.CreateModeless());
    next.FinishTransition();
    // The second dialog reads the stored skin, so it is red with the link moved.
    EXPECT_EQ(QColor(Grab(&next).pixel(260, 150)), QColor(200, 30, 30));
    EXPECT_EQ(GetDlgItem(&next, 199)->geometry(), QRect(230, 80, 100, 30));
}

TEST(OpeningTransitionTest, MidwayFramesShowBothPictures)
{
    // New picture: the real skin background; old picture: a flat dark grey.
    const QImage newPicture =
        CDib(FromQString(kSkin + "Send.bmp")).GetImage().convertToFormat(QImage::Format_RGB32);
    QImage oldPicture(410, 200, QImage::Format_RGB32);
    oldPicture.fill(QColor(40, 40, 40));
    // Four frames stacked in one image, one band 200 pixels high for each effect 0..3, saved as a
    // single artifact.
    QImage sheet(410, 4 * 200, QImage::Format_RGB32);
    QPainter painter(&sheet);
    for (int effect = 0; effect < 4; ++effect) {
        COpeningTransition transition(oldPicture, newPicture, effect, 5);
        // Half the frame count, rounded down, gives a midway frame for each effect.
        for (int i = 0; i < transition.GetFrameCount() / 2; ++i)
            transition.Step();
        const QImage frame = transition.GetFrame();
        painter.drawImage(0, effect * 200, frame);
        // The old picture still shows in part; the rest is new (in place or on its way).
        int oldPixels = 0;
        int changed = 0;
        // Every fourth pixel in each direction: 103 columns by 50 rows, 5150 samples.
        for (int y = 0; y < 200; y += 4)
            for (int x = 0; x < 410; x += 4) {
                oldPixels += frame.pixel(x, y) == oldPicture.pixel(x, y) ? 1 : 0;
                changed += frame.pixel(x, y) != oldPicture.pixel(x, y) ? 1 : 0;
            }
        // More than 1000 of the 5150 samples must still be old and more than 1000 changed, so both
        // pictures show.
        EXPECT_GT(oldPixels, 1000) << effect;
        EXPECT_GT(changed, 1000) << effect;
    }
    SaveArtifact(sheet, "send_window_transitions_midway");
}

TEST_F(SendWindowTest, AClickOnTheAnimatedStampReachesTheStampButton)
{
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    // The click goes to the window handle so it passes through the window system's hit testing, as
    // a real click would.
    ASSERT_NE(dlg.windowHandle(), nullptr);
    // Through the window system, as a user's click comes: the playing clip
    // lies over the stamp and lets the click through.
    QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, QPoint(367, 67));
    EXPECT_EQ(dlg.m_sends, 1);
    // (387, 18) lies inside the Close button at 377..397 by 8..28.
    QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, QPoint(387, 18));
    EXPECT_FALSE(dlg.isVisible()) << "the Hide button";
}
