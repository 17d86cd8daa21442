#include "controls/AnimateCtrl.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A clip of three 10 x 8 frames in red, green and blue, 20 ms apart.
CString WriteClip(const TempDir& dir)
{
    std::vector<QImage> frames;
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        QImage frame(10, 8, QImage::Format_ARGB32);
        frame.fill(colour);
        frames.push_back(frame);
    }
    CAnimationClip clip;
    EXPECT_TRUE(clip.SetFrames(frames, 20));
    const CString path = dir / "clip.mmc";
    EXPECT_TRUE(clip.Save(path));
    return path;
}

// The colour at the centre of what the control shows over a white window.
QColor Shown(CAnimateCtrl& control)
{
    QImage image(control.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(AnimateCtrlTest, OpensPlaysStopsAndClosesAClip)
{
    TempDir dir;
    const CString path = WriteClip(dir);
    CAnimateCtrl control;
    control.resize(30, 20);
    control.show(); // a clip plays on while it is shown
    EXPECT_TRUE(control.testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks reach the button beneath";

    EXPECT_EQ(control.Open(dir / "missing.mmc"), FALSE);
    EXPECT_FALSE(control.IsOpen());
    EXPECT_EQ(control.Play(), FALSE);
    EXPECT_EQ(Shown(control), QColor(Qt::white)) << "nothing without a clip";

    ASSERT_EQ(control.Open(path), TRUE);
    EXPECT_FALSE(control.IsPlaying()) << "no auto-play asked for";
    EXPECT_EQ(Shown(control), QColor(Qt::red)) << "an opened clip stands on its first frame, centred";

    // Once through frames 1..2, then it stands on the last frame played.
    ASSERT_EQ(control.Play(1, 2, 1), TRUE);
    EXPECT_EQ(Shown(control), QColor(Qt::green));
    ASSERT_TRUE(Eventually([&] { return !control.IsPlaying(); }));
    EXPECT_EQ(control.GetCurrentFrame(), 2);
    EXPECT_EQ(Shown(control), QColor(Qt::blue));

    // In a loop it goes round until stopped, and stands where it stopped.
    ASSERT_EQ(control.Play(), TRUE);
    ASSERT_TRUE(Eventually([&] { return control.GetCurrentFrame() == 2; }));
    ASSERT_TRUE(Eventually([&] { return control.GetCurrentFrame() == 0; }));
    EXPECT_TRUE(control.IsPlaying());
    control.Stop();
    const int stopped = control.GetCurrentFrame();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
    EXPECT_EQ(control.GetCurrentFrame(), stopped);

    control.Close();
    EXPECT_FALSE(control.IsOpen());
    EXPECT_EQ(Shown(control), QColor(Qt::white));

    CAnimateCtrl autoPlay;
    autoPlay.SetAutoPlay(true);
    ASSERT_EQ(autoPlay.Open(path), TRUE);
    EXPECT_TRUE(autoPlay.IsPlaying());
}

// A window hidden in the tray draws nothing: its clip takes no ticks while it
// is not shown, and goes on by its clock once it shows again; a clip that
// was stopped meanwhile stays stopped.
TEST(AnimateCtrlTest, AClipTakesNoTicksWhileItsWindowIsHidden)
{
    TempDir dir;
    const CString path = WriteClip(dir);
    QWidget window;
    window.resize(60, 40);
    auto* control = new CAnimateCtrl(&window);
    control->setGeometry(0, 0, 30, 20);
    control->SetAutoPlay(true);
    ASSERT_EQ(control->Open(path), TRUE);
    EXPECT_TRUE(control->IsPlaying());
    EXPECT_FALSE(control->IsTicking()) << "the window is not shown yet";

    window.show();
    EXPECT_TRUE(control->IsTicking());
    ASSERT_TRUE(Eventually([&] { return control->GetCurrentFrame() == 2; }));

    window.hide();
    EXPECT_TRUE(control->IsPlaying());
    EXPECT_FALSE(control->IsTicking());
    const int hidden = control->GetCurrentFrame();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
    EXPECT_EQ(control->GetCurrentFrame(), hidden);

    window.show();
    EXPECT_TRUE(control->IsTicking());
    ASSERT_TRUE(Eventually([&] { return control->GetCurrentFrame() != hidden; }));

    // A minimised window shows nothing either.
    window.showMinimized();
    EXPECT_FALSE(control->IsTicking());
    window.showNormal();
    EXPECT_TRUE(control->IsTicking());

    window.hide();
    control->Stop();
    window.show();
    EXPECT_FALSE(control->IsPlaying());
    EXPECT_FALSE(control->IsTicking());
}
