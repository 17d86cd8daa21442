/*
 * Exercises the Win32-style window layer built on Qt: numbered timers, looking up controls by
 * number, keeping a window on the screen, creating skinned dialogs, body dragging, modal runs,
 * self-deletion, and the text and 3D-frame drawing helpers. TestWindow is a CSkinnedDialog that
 * counts its create, init and destroy hooks, records timer ticks and paints itself blue, so each
 * test can check how often and in what order those hooks ran. Timers and deferred deletion only
 * act inside the Qt event loop, so tests wait through Eventually, processEvents or
 * sendPostedEvents before checking them.
 */
#include "Artifacts.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/ScreenPlace.h"
#include "platform/ui/SkinnedDialog.h"
#include "platform/ui/WindowTimers.h"
#include "tests/support/Eventually.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Dialog double whose public counters show how many times each hook ran; passing refuse makes
// OnCreate fail, which tests the refusal path of both CreateModeless and DoModal.
class TestWindow : public CSkinnedDialog
{
public:
    explicit TestWindow(bool refuse = false) : m_refuse(refuse) { resize(120, 60); }
    using CSkinnedDialog::SetDragByBody;

    int creates = 0;
    int inits = 0;
    int destroys = 0;
    // Timer numbers in order of arrival; OnTimer kills its timer once this holds three entries,
    // and the timer test relies on that.
    std::vector<UINT> ticks;

protected:
    // Returning -1 refuses creation before any control exists. Otherwise control 1177 goes
    // directly under the window and control 1020 goes inside an unnumbered frame, so the lookups
    // must also search nested children.
    int OnCreate() override
    {
        ++creates;
        if (m_refuse)
            return -1;
        auto* label = new QLabel(this);
        SetDlgCtrlID(label, 1177);
        auto* frame = new QWidget(this);
        auto* edit = new QLineEdit(frame);
        SetDlgCtrlID(edit, 1020);
        return 0;
    }
    BOOL OnInitDialog() override
    {
        ++inits;
        // OnInitDialog runs after OnCreate, so control 1177 already exists to receive this text.
        SetDlgItemText(this, 1177, "Notice");
        return TRUE;
    }
    void OnTimer(UINT id) override
    {
        ticks.push_back(id);
        if (ticks.size() == 3)
            KillTimer(id);
    }
    void OnDestroy() override { ++destroys; }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Fills the whole client area with one known colour, so grabs of a shaped window show
        // plainly which pixels the region keeps.
        FillSolidRect(painter, GetClientRect(), RGB(0, 0, 255));
    }

private:
    bool m_refuse;
};

} // namespace

TEST(WindowTimersTest, NumberedTimersTickWithTheirNumberUntilKilled)
{
    std::vector<UINT> ticks;
    CWindowTimers timers([&](UINT id) { ticks.push_back(id); });
    // SetTimer gives back the number it was asked for, 0 included.
    EXPECT_EQ(timers.SetTimer(0, 5), 0u);
    EXPECT_EQ(timers.SetTimer(4567, 5), 4567u);
    EXPECT_TRUE(timers.IsTimerRunning(4567));
    ASSERT_TRUE(Eventually([&] { return ticks.size() >= 2; }));
    // The callback receives the timer's own number, not an index or handle.
    EXPECT_EQ(ticks[0], 4567u);
    EXPECT_EQ(timers.KillTimer(4567), TRUE);
    // A second kill of the same number, or a kill of a number never set, returns FALSE.
    EXPECT_EQ(timers.KillTimer(4567), FALSE);
    EXPECT_EQ(timers.KillTimer(1), FALSE);
    const auto seen = ticks.size();
    // Gives a still-running 5 ms timer the chance to tick before the count is compared, so an
    // unchanged count shows the kill held.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
    EXPECT_EQ(ticks.size(), seen);
}

TEST(WindowTimersTest, SettingARunningTimerAgainRestartsIt)
{
    int ticks = 0;
    CWindowTimers timers([&](UINT) { ++ticks; });
    timers.SetTimer(1, 60000);
    // Setting number 1 again replaces the 60-second interval with 5 ms; if the old interval
    // stayed, no tick could arrive within the wait.
    timers.SetTimer(1, 5);
    EXPECT_TRUE(Eventually([&] { return ticks > 0; }));
}

TEST(ControlIdTest, ControlsAreFoundByNumberAndCarryText)
{
    TestWindow window;
    ASSERT_EQ(window.CreateModeless(), TRUE);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(&window, 1177)), 1177);
    auto* edit = GetDlgItemAs<QLineEdit>(&window, 1020);
    ASSERT_NE(edit, nullptr) << "a control inside a frame is found too";
    EXPECT_EQ(GetDlgItem(&window, 4242), nullptr);
    EXPECT_EQ(GetDlgItemText(&window, 1177), "Notice");
    // Text set by number reaches the QLineEdit itself and reads back unchanged, non-ASCII
    // characters included.
    SetDlgItemText(&window, 1020, "홍길동");
    EXPECT_EQ(edit->text(), QStringLiteral("홍길동"));
    EXPECT_EQ(GetDlgItemText(&window, 1020), "홍길동");
    // An unknown number gives empty text rather than an error.
    EXPECT_TRUE(GetDlgItemText(&window, 4242).IsEmpty());
    SetWindowText(&window, "Buddy List");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Buddy List"));
}

// A window opened at an offset from its owner stays whole on the screen: near
// an edge it moves in just far enough, elsewhere it stands where asked.
TEST(ScreenPlaceTest, AWindowIsMovedInJustFarEnoughToStandWholeOnTheScreen)
{
    // Frameless, so the 200 by 100 widget is the whole window and pos() can be compared directly
    // with the asked point.
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setFixedSize(200, 100);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint corner = area.topLeft();
    struct Case
    {
        QPoint asked;
        QPoint expected;
    };
    // QRect::bottomRight is the last pixel inside the area, so a 200 by 100 window flush with it
    // has its top-left at bottomRight - (199, 99). The second case moves in on both axes, the
    // third only on x, and the fourth, asked 40 pixels above and to the left of the area, is
    // pulled back to the corner.
    const Case cases[] = {
        {corner + QPoint(10, 20), corner + QPoint(10, 20)},
        {area.bottomRight() - QPoint(50, 30), area.bottomRight() - QPoint(199, 99)},
        {QPoint(area.right() - 50, corner.y() + 10), QPoint(area.right() - 199, corner.y() + 10)},
        {corner - QPoint(40, 40), corner},
    };
    for (const Case& c : cases) {
        MoveOnScreen(&window, c.asked);
        EXPECT_EQ(window.pos(), c.expected) << c.asked.x() << "," << c.asked.y();
    }
}

TEST(SkinnedDialogTest, CreationRunsOnceAndRefusalFails)
{
    TestWindow window;
    // Before CreateModeless the object exists but does not count as a created window.
    EXPECT_FALSE(window.IsWindow());
    ASSERT_EQ(window.CreateModeless(), TRUE);
    // A second CreateModeless still succeeds, but the counters below show that OnCreate and
    // OnInitDialog did not run again.
    ASSERT_EQ(window.CreateModeless(), TRUE);
    EXPECT_EQ(window.creates, 1);
    EXPECT_EQ(window.inits, 1);
    EXPECT_TRUE(window.IsWindow());
    EXPECT_TRUE(window.isVisible());

    TestWindow refused(true);
    // OnCreate's -1 makes CreateModeless give FALSE and DoModal give -1, and OnInitDialog never
    // runs.
    EXPECT_EQ(refused.CreateModeless(), FALSE);
    EXPECT_EQ(refused.DoModal(), -1);
    EXPECT_EQ(refused.inits, 0);
    EXPECT_FALSE(refused.isVisible());
}

TEST(SkinnedDialogTest, FramelessWindowMovesToAbsolutePositionsAndTakesAShape)
{
    TestWindow window;
    // Placed before creation. CRect is left, top, right, bottom, so this is a 200 by 100 window at
    // (130, 70), and the client rectangle starts at zero.
    window.MoveWindow(CRect(130, 70, 330, 170));
    ASSERT_EQ(window.CreateModeless(), TRUE);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.GetWindowRect(), CRect(130, 70, 330, 170));
    EXPECT_EQ(window.GetClientRect(), CRect(0, 0, 200, 100));
    // A rounded rectangle with 15-pixel corner ellipses clips the corners: (0, 0) lies outside the
    // arc, and the straight top edge begins around x 7 or 8.
    window.SetWindowRgn(CreateRoundRectRgn(0, 0, 200, 100, 15, 15));
    EXPECT_FALSE(window.mask().contains(QPoint(0, 0))) << "corners are cut";
    EXPECT_TRUE(window.mask().contains(QPoint(100, 50)));
    EXPECT_TRUE(window.mask().contains(QPoint(7, 0)) || window.mask().contains(QPoint(8, 0)));
    SaveArtifact(window, QStringLiteral("skinned-dialog-round-region"));
    // An empty region removes the mask, giving the window back its full rectangle.
    window.SetWindowRgn(QRegion());
    EXPECT_TRUE(window.mask().isEmpty());
}

TEST(SkinnedDialogTest, ABodyDragKeepsThePressedPointUnderThePointerUntilTheRelease)
{
    TestWindow window;
    window.SetDragByBody(true);
    window.MoveWindow(CRect(100, 80, 300, 180));
    ASSERT_EQ(window.CreateModeless(), TRUE);
    QWidget* label = GetDlgItem(&window, 1177);
    label->setGeometry(10, 60, 80, 20);
    auto* edit = GetDlgItemAs<QLineEdit>(&window, 1020);
    edit->parentWidget()->setGeometry(110, 60, 80, 30);

    // Press at (150, 20) in a window at (100, 80); the move to local (190, 45) is global (290,
    // 125), and keeping the pressed point under it puts the window at (290 - 150, 125 - 20) =
    // (140, 105).
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(150, 20));
    QTest::mouseMove(&window, QPoint(190, 45));
    EXPECT_EQ(window.pos(), QPoint(140, 105));
    // Local coordinates now count from (140, 105), so (120, 10) is global (260, 115), and the
    // window goes to (260 - 150, 115 - 20) = (110, 95).
    QTest::mouseMove(&window, QPoint(120, 10));
    EXPECT_EQ(window.pos(), QPoint(110, 95)) << "each step follows the pointer";
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(120, 10));
    QTest::mouseMove(&window, QPoint(60, 60));
    EXPECT_EQ(window.pos(), QPoint(110, 95)) << "the release ends the drag";

    // A label takes no press, so it drags the window too; the right button
    // and a control that takes the press do not.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    // The label sits at (10, 60) in a window at (110, 95). Moving from (5, 5) to (25, 15) is +20,
    // +10, which gives (130, 105).
    QTest::mouseMove(label, QPoint(25, 15));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_EQ(window.pos(), QPoint(130, 105));
    // A right-button drag must not move the window; the check after the edit's drag covers this
    // too.
    QTest::mousePress(&window, Qt::RightButton, {}, QPoint(150, 20));
    QTest::mouseMove(&window, QPoint(170, 40));
    QTest::mouseRelease(&window, Qt::RightButton, {}, QPoint(170, 40));
    // The edit takes its own press, so dragging over it leaves the window where the label drag put
    // it.
    QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(edit, QPoint(45, 25));
    QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(45, 25));
    EXPECT_EQ(window.pos(), QPoint(130, 105));
}

TEST(SkinnedDialogTest, WindowTimersReachOnTimerAndStopWithTheWindow)
{
    TestWindow window;
    window.CreateModeless();
    // 5 ms interval; OnTimer kills timer 1 on its third tick, so IsTimerRunning below reports it
    // as stopped.
    window.SetTimer(1, 5);
    ASSERT_TRUE(Eventually([&] { return window.ticks.size() >= 3; }));
    EXPECT_FALSE(window.IsTimerRunning(1)) << "the handler killed its own timer";
    window.SetTimer(2, 5);
    // Destroying the window stops timer 2, which is still running.
    window.DestroyWindow();
    EXPECT_FALSE(window.IsTimerRunning(2));
}

TEST(SkinnedDialogTest, SelfDeletingWindowIsGoneAfterDestroyWindow)
{
    QPointer<TestWindow> window = new TestWindow;
    window->SetDeleteOnDestroy(true);
    window->CreateModeless();
    // The first DestroyWindow succeeds, runs OnDestroy once and hides the window, while the object
    // itself lives on.
    EXPECT_EQ(window->DestroyWindow(), TRUE);
    ASSERT_FALSE(window.isNull()) << "deleted from the event loop, not under the caller";
    EXPECT_EQ(window->destroys, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->IsWindow());
    // A second DestroyWindow on a destroyed window returns FALSE and does not run OnDestroy again.
    EXPECT_EQ(window->DestroyWindow(), FALSE);
    // Delivering the posted deferred-delete events carries out the queued deletion, which the
    // QPointer sees as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST(SkinnedDialogTest, ModalRunEndsWithTheValueGivenToEndDialog)
{
    TestWindow window;
    // The single-shot fires only once DoModal's own event loop runs, and the value given to
    // EndDialog becomes DoModal's result.
    QTimer::singleShot(0, &window, [&] { window.EndDialog(IDOK); });
    EXPECT_EQ(window.DoModal(), IDOK);
    // The same window runs modally a second time; reject() ends that run with IDCANCEL.
    QTimer::singleShot(0, &window, [&] { window.reject(); });
    EXPECT_EQ(window.DoModal(), IDCANCEL) << "Escape and the close box cancel";
}

namespace {

// The box around the dark pixels of an image.
QRect Ink(const QImage& image)
{
    // Unites a 1-pixel rectangle for each pixel darker than mid-grey; the result is an empty QRect
    // when nothing is dark.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage Text(const CString& text, UINT format)
{
    // Black text on a white 80 by 40 image, laid out in the full image rectangle, so Ink's box
    // shows where the flags put the text.
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    DrawText(painter, text, CRect(0, 0, 80, 40), format);
    return image;
}

} // namespace

TEST(GdiTest, DrawTextPlacesTextByItsFlags)
{
    const QRect centred =
        Ink(SaveArtifact(Text("MM", DT_CENTER | DT_VCENTER | DT_SINGLELINE), "gdi-text-centred"));
    ASSERT_FALSE(centred.isEmpty());
    // The centre of 80 by 40 is (40, 20); the tolerances allow for glyph bearings and the font's
    // ascent and descent.
    EXPECT_NEAR(centred.center().x(), 40, 3);
    EXPECT_NEAR(centred.center().y(), 20, 4);
    const QRect right = Ink(Text("MM", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE));
    EXPECT_GT(right.right(), 70);
    EXPECT_GT(right.bottom(), 30);
    const QRect topLeft = Ink(Text("MM", DT_LEFT | DT_TOP));
    EXPECT_LT(topLeft.left(), 5);
    EXPECT_LT(topLeft.top(), 10);
    const QRect twoLines = Ink(Text("M\r\nM", DT_LEFT | DT_TOP));
    EXPECT_GT(twoLines.height(), topLeft.height() * 3 / 2) << "\\r\\n breaks the line";
    // With DT_SINGLELINE the same "\r\n" text keeps the height of a single line.
    EXPECT_EQ(Ink(Text("M\r\nM", DT_LEFT | DT_TOP | DT_SINGLELINE)).height(), topLeft.height());
}

TEST(GdiTest, ThreeDRectHasLightTopLeftAndDarkBottomRight)
{
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Light colour red, dark colour blue. (8, 0) and (0, 6) are still light, while the top-right
    // (9, 0) and bottom-left (0, 7) corners belong to the dark edges. The white at (5, 4) shows
    // that only a one-pixel frame is drawn.
    Draw3dRect(painter, CRect(0, 0, 10, 8), RGB(255, 0, 0), RGB(0, 0, 255));
    painter.end();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(0, 6), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(8, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(9, 0), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(9, 7), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(0, 7), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(5, 4), QColor(255, 255, 255));
}
