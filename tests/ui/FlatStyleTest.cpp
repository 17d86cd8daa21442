#include "Artifacts.h"
#include "FittedColumns.h"

#include "contactsui/IPAddressCtrl.h"
#include "controls/ColourPicker.h"
#include "controls/FitColumns.h"
#include "controls/FlatStyle.h"
#include "controls/WhitePalette.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A dialog holding one standard control of each kind.
struct EveryControl
{
    QDialog dialog;
    QTabWidget* tabs = new QTabWidget(&dialog);
    QWidget* page = new QWidget;
    QPushButton* button = new QPushButton("Apply", page);
    QPushButton* defaultButton = new QPushButton("OK", page);
    QLineEdit* edit = new QLineEdit("Some text", page);
    QCheckBox* check = new QCheckBox("Check box", page);
    QCheckBox* unchecked = new QCheckBox("Another", page);
    QRadioButton* radio = new QRadioButton("Radio", page);
    QRadioButton* other = new QRadioButton("Other radio", page);
    QComboBox* combo = new QComboBox(page);
    QComboBox* editable = new QComboBox(page);
    QSpinBox* spin = new QSpinBox(page);
    QListWidget* list = new QListWidget(page);
    QTreeWidget* tree = new QTreeWidget(page);
    QScrollBar* bar = new QScrollBar(Qt::Horizontal, page);
    QGroupBox* group = new QGroupBox("Group", page);

    EveryControl()
    {
        dialog.setFixedSize(440, 330);
        tabs->setGeometry(8, 8, 424, 314);
        tabs->addTab(page, "Controls");
        tabs->addTab(new QWidget, "Second");
        tabs->addTab(new QWidget, "Third");
        button->setGeometry(10, 10, 80, 24);
        defaultButton->setGeometry(100, 10, 80, 24);
        defaultButton->setDefault(true);
        edit->setGeometry(10, 44, 170, 24);
        check->setGeometry(10, 76, 120, 22);
        check->setChecked(true);
        unchecked->setGeometry(10, 100, 120, 22);
        radio->setGeometry(10, 124, 120, 22);
        radio->setChecked(true);
        other->setGeometry(10, 148, 120, 22);
        combo->addItems({"First", "Second"});
        combo->setGeometry(10, 176, 170, 24);
        editable->setEditable(true);
        editable->addItems({"typed", "kept"});
        editable->setGeometry(10, 206, 170, 24);
        spin->setRange(1, 10);
        spin->setGeometry(10, 236, 80, 24);
        bar->setGeometry(10, 264, 170, 15);
        bar->setRange(0, 100);
        bar->setPageStep(20);
        for (int i = 0; i < 20; ++i)
            list->addItem(QString("Line %1").arg(i));
        list->setGeometry(200, 10, 200, 110);
        tree->setHeaderHidden(true);
        auto* root = new QTreeWidgetItem(tree, {"Folder"});
        for (int i = 0; i < 12; ++i)
            new QTreeWidgetItem(root, {QString("Entry %1").arg(i)});
        root->setExpanded(true);
        tree->setGeometry(200, 130, 200, 100);
        group->setGeometry(200, 236, 200, 44);
        dialog.show();
    }
};

QColor At(QWidget* widget, int x, int y)
{
    return QColor(widget->grab().toImage().pixel(x, y));
}

// Moves the mouse onto a widget (its middle unless given), as the user does.
void Hover(QWidget* widget, QPoint at = {})
{
    QTest::mouseMove(widget, at.isNull() ? widget->rect().center() : at);
    QCoreApplication::processEvents();
}

} // namespace

class FlatStyleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CFlatStyle::Install(); }
};

TEST_F(FlatStyleTest, IsTheApplicationsStyleWithItsPalette)
{
    EXPECT_NE(qobject_cast<CFlatStyle*>(QApplication::style()), nullptr);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight),
              CFlatStyle().standardPalette().color(QPalette::Highlight));
}

TEST_F(FlatStyleTest, AFieldShowsAThinFrameUntilItHasTheFocus)
{
    EveryControl controls;
    const QPalette pal = QApplication::palette();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls.dialog));
    controls.button->setFocus();
    QCoreApplication::processEvents();
    // A thin line all round, the field's own colour inside it.
    EXPECT_EQ(At(controls.edit, 0, 0), pal.color(QPalette::Mid));
    EXPECT_EQ(At(controls.edit, controls.edit->width() - 1, controls.edit->height() - 1),
              pal.color(QPalette::Mid));
    EXPECT_EQ(At(controls.edit, 1, 1), pal.color(QPalette::Base));
    SaveArtifact(controls.dialog, "flat_style_controls");

    // With the focus, a sunken edge: dark above and left, light below and right.
    controls.edit->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(At(controls.edit, 0, 0), pal.color(QPalette::Dark));
    EXPECT_EQ(At(controls.edit, 1, 1), pal.color(QPalette::Shadow));
    EXPECT_EQ(At(controls.edit, controls.edit->width() - 1, controls.edit->height() - 1),
              pal.color(QPalette::Light));
    SaveArtifact(controls.dialog, "flat_style_controls_edit_focused");
}

TEST_F(FlatStyleTest, ButtonsAndScrollBarsAreFlatFacesWithThinFrames)
{
    EveryControl controls;
    const QPalette pal = QApplication::palette();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls.dialog));
    controls.edit->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(At(controls.button, 0, 0), pal.color(QPalette::Mid));
    EXPECT_EQ(At(controls.button, controls.button->width() / 2, 3), pal.color(QPalette::Button));
    // The scroll bar's arrow button: a flat face with a thin frame.
    EXPECT_EQ(At(controls.bar, 0, 0), pal.color(QPalette::Mid));
    EXPECT_EQ(At(controls.bar, 2, 2), pal.color(QPalette::Button));
}

// The program's lists and plain white windows stay black on white under a
// dark palette (a desktop's dark theme).
TEST_F(FlatStyleTest, WhiteListsAndWindowsStayBlackOnWhiteUnderADarkPalette)
{
    QWidget window;
    QPalette dark = window.palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        dark.setColor(role, QColor(30, 30, 30));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        dark.setColor(role, QColor(230, 230, 230));
    window.setPalette(dark);
    window.setFixedSize(220, 140);
    auto* list = new QListWidget(&window);
    list->setGeometry(10, 10, 200, 120);
    list->addItem("MMMMMMMM");
    PaintWindowWhite(&window);
    PaintListWhite(list);
    window.show();

    const QImage image = window.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(3, 3)), QColor(Qt::white)) << "the window";
    EXPECT_EQ(QColor(image.pixel(100, 110)), QColor(Qt::white)) << "below the list's rows";
    const QRect row = list->visualItemRect(list->item(0)).translated(list->viewport()->pos() + list->pos());
    int darkest = 255;
    for (int x = row.left(); x < row.right(); ++x)
        darkest = std::min(darkest, qGray(image.pixel(x, row.center().y())));
    EXPECT_LT(darkest, 60) << "the row's text is black";
}

// The main behaviour: the field under the mouse shows the sunken edge, and
// loses it when the mouse moves on to another control.
TEST_F(FlatStyleTest, TheFieldUnderTheMouseIsHotUntilTheMouseMovesOn)
{
    EveryControl controls;
    const QPalette pal = QApplication::palette();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls.dialog));
    controls.button->setFocus();
    Hover(controls.combo);
    ASSERT_EQ(At(controls.edit, 0, 0), pal.color(QPalette::Mid));

    Hover(controls.edit);
    EXPECT_TRUE(controls.edit->underMouse());
    EXPECT_EQ(At(controls.edit, 0, 0), pal.color(QPalette::Dark));
    EXPECT_EQ(At(controls.edit, 1, 1), pal.color(QPalette::Shadow));
    EXPECT_EQ(At(controls.edit, controls.edit->width() - 1, controls.edit->height() - 1),
              pal.color(QPalette::Light));
    SaveArtifact(controls.dialog, "flat_style_edit_hot");

    Hover(controls.spin);
    EXPECT_EQ(At(controls.edit, 0, 0), pal.color(QPalette::Mid));
    EXPECT_EQ(At(controls.edit, 1, 1), pal.color(QPalette::Base));
    EXPECT_EQ(At(controls.spin, 0, 0), pal.color(QPalette::Dark));
}

// A read-only edit is framed like a disabled one (the face colour inside the
// thin line), an editable one in its own colour; the mouse makes each hot.
TEST_F(FlatStyleTest, AReadOnlyEditIsFramedLikeADisabledOne)
{
    const QPalette pal = QApplication::palette();
    QWidget window;
    window.resize(300, 200);
    const struct
    {
        const char* what;
        QWidget* edit;
        QColor inside;
    } cases[] = {
        {"editable", new QLineEdit("typed", &window), pal.color(QPalette::Base)},
        {"read-only", new QLineEdit("shown", &window), pal.color(QPalette::Button)},
        {"disabled", new QLineEdit("off", &window), pal.color(QPalette::Button)},
        {"read-only log", new QPlainTextEdit("log", &window), pal.color(QPalette::Button)},
    };
    auto* focus = new QPushButton("Focus", &window); // keeps the focus off the edits
    focus->setGeometry(220, 10, 70, 24);
    static_cast<QLineEdit*>(cases[1].edit)->setReadOnly(true);
    cases[2].edit->setEnabled(false);
    static_cast<QPlainTextEdit*>(cases[3].edit)->setReadOnly(true);
    for (int i = 0; i < 4; ++i)
        cases[i].edit->setGeometry(10, 10 + i * 45, 200, i == 3 ? 40 : 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    focus->setFocus();
    Hover(&window, QPoint(280, 190));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(At(c.edit, 0, 0), pal.color(QPalette::Mid));
        EXPECT_EQ(At(c.edit, 1, 1), c.inside);
    }
    SaveArtifact(window, "flat_style_read_only_edits");
    Hover(cases[1].edit);
    EXPECT_EQ(At(cases[1].edit, 0, 0), pal.color(QPalette::Dark));
    EXPECT_EQ(At(cases[1].edit, 1, 1), pal.color(QPalette::Shadow));
}

// Header items, track bars and tool-bar buttons: raised when the mouse is
// over them, flat otherwise.
TEST_F(FlatStyleTest, HeaderItemsTrackBarsAndToolBarsAreRestyled)
{
    const QPalette pal = QApplication::palette();
    QWidget window;
    window.resize(320, 260);
    auto* list = new QTreeWidget(&window);
    list->setHeaderLabels({"Name", "Address"});
    // Only a header whose items are buttons shows the item under the mouse.
    list->header()->setSectionsClickable(true);
    list->setGeometry(10, 10, 300, 100);
    auto* slider = new QSlider(Qt::Horizontal, &window);
    slider->setGeometry(10, 120, 200, 30);
    slider->setRange(0, 10);
    slider->setValue(5);
    auto* bar = new QToolBar(&window);
    bar->setGeometry(10, 170, 200, 34);
    auto* first = new QToolButton(bar);
    first->setText("One");
    first->setAutoRaise(true);
    bar->addWidget(first);
    auto* second = new QToolButton(bar);
    second->setText("Two");
    second->setAutoRaise(true);
    bar->addWidget(second);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QHeaderView* header = list->header();
    const QRect name(header->sectionViewportPosition(0), 0, header->sectionSize(0), header->height());
    const QRect address(header->sectionViewportPosition(1), 0, header->sectionSize(1), header->height());

    // Nothing under the mouse: a light line above and left of each item, a dark one below and right.
    Hover(&window, QPoint(315, 255));
    const QImage quiet = header->viewport()->grab().toImage();
    EXPECT_EQ(QColor(quiet.pixel(name.topLeft())), pal.color(QPalette::Light));
    EXPECT_EQ(QColor(quiet.pixel(name.bottomRight())), pal.color(QPalette::Dark));
    EXPECT_EQ(QColor(quiet.pixel(name.center())), pal.color(QPalette::Button));
    const QRect thumb = [&] {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = 0;
        option.maximum = 10;
        option.sliderPosition = option.sliderValue = 5;
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    }();
    EXPECT_EQ(At(slider, thumb.left(), thumb.top()), pal.color(QPalette::Light));
    EXPECT_EQ(At(slider, thumb.right(), thumb.bottom()), pal.color(QPalette::Dark));
    EXPECT_EQ(At(first, 0, 0), pal.color(QPalette::Window));

    // The header item under the mouse is raised, the other stays flat.
    Hover(header->viewport(), name.center());
    const QImage hot = header->viewport()->grab().toImage();
    EXPECT_EQ(QColor(hot.pixel(name.bottomRight())), pal.color(QPalette::Shadow));
    EXPECT_EQ(QColor(hot.pixel(address.bottomRight())), pal.color(QPalette::Dark));
    // The track bar under the mouse: its thumb raised.
    Hover(slider, thumb.center());
    EXPECT_EQ(At(slider, thumb.right(), thumb.bottom()), pal.color(QPalette::Shadow));
    // The tool-bar button under the mouse is framed, the other is flat.
    Hover(first);
    EXPECT_EQ(At(first, 0, 0), pal.color(QPalette::Light));
    EXPECT_EQ(At(second, 0, 0), pal.color(QPalette::Window));
    SaveArtifact(window, "flat_style_header_slider_toolbar");
}

// The four edits of the IP-address control stand in one frame, hot while any
// of them has the focus.
TEST_F(FlatStyleTest, TheIpControlIsFramedAsOneFieldFocusedWhenAnyPartIs)
{
    const QPalette pal = QApplication::palette();
    QWidget window;
    window.resize(240, 80);
    auto* address = new CIPAddressCtrl(&window);
    address->setGeometry(10, 10, 140, 22);
    address->SetAddress("192.168.0.1");
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 45, 140, 22);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Hover(&window, QPoint(230, 75));
    other->setFocus();
    QCoreApplication::processEvents();

    EXPECT_EQ(At(address, 0, 0), pal.color(QPalette::Mid));
    EXPECT_EQ(At(address, 1, 1), pal.color(QPalette::Base));
    // A field has no frame of its own: its edge is the field's colour.
    QLineEdit* third = address->GetField(2);
    EXPECT_EQ(At(address, third->x(), third->y()), pal.color(QPalette::Base));
    EXPECT_EQ(At(address, third->x() + third->width() - 1, third->y() + third->height() - 1),
              pal.color(QPalette::Base));
    SaveArtifact(window, "flat_style_ip_control");

    for (int part : {0, 3}) {
        SCOPED_TRACE(part);
        address->GetField(part)->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(At(address, 0, 0), pal.color(QPalette::Dark));
        EXPECT_EQ(At(address, 1, 1), pal.color(QPalette::Shadow));
    }
    SaveArtifact(window, "flat_style_ip_control_focused");
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(At(address, 0, 0), pal.color(QPalette::Mid));
}

// A group box keeps the base style's look; a check box's box is hot under the
// mouse but never for the focus (the focus shows round its label instead).
TEST_F(FlatStyleTest, GroupBoxesAreLeftAloneAndCheckBoxesNeverShowTheFocus)
{
    const QPalette pal = QApplication::palette();
    QWidget window;
    window.resize(260, 140);
    auto* group = new QGroupBox("Group", &window);
    group->setGeometry(10, 10, 200, 50);
    auto* check = new QCheckBox("Check box", &window);
    check->setGeometry(10, 70, 120, 22);
    auto* other = new QCheckBox("Other", &window);
    other->setGeometry(10, 100, 120, 22);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Hover(&window, QPoint(250, 130));

    // The group box frame is the base style's own.
    std::unique_ptr<QStyle> base(QStyleFactory::create("Fusion"));
    QStyleOptionFrame frame;
    frame.initFrom(group);
    frame.rect = QRect(0, 0, 120, 50);
    QImage flat(120, 50, QImage::Format_RGB32);
    QImage plain(120, 50, QImage::Format_RGB32);
    for (auto [image, style] : {std::pair{&flat, group->style()}, std::pair{&plain, base.get()}}) {
        image->fill(Qt::white);
        QPainter painter(image);
        style->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, group);
    }
    EXPECT_EQ(flat, plain);

    QStyleOptionButton option;
    option.initFrom(check);
    const QRect box = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    other->setFocus();
    QCoreApplication::processEvents();
    const QImage unfocused = check->grab().toImage().copy(box);
    check->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(check->hasFocus());
    EXPECT_EQ(check->grab().toImage().copy(box), unfocused);
    EXPECT_EQ(At(check, box.left(), box.top()), pal.color(QPalette::Mid));
    Hover(check, box.center());
    EXPECT_EQ(At(check, box.left(), box.top()), pal.color(QPalette::Dark));
    SaveArtifact(window, "flat_style_group_and_check");
}

// The pixels where two pictures of one size differ.
QRegion Changed(const QImage& before, const QImage& after)
{
    QRegion changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed += QRect(x, y, 1, 1);
    return changed;
}

// Check boxes, radio buttons and colour pickers keep their boxes as they are
// when the focus comes, so they show it with a dotted frame of their own:
// round the label, or just inside the picker's edge, in white on a dark
// colour. Tab moves the focus as the user does.
TEST_F(FlatStyleTest, CheckBoxesRadioButtonsAndColourPickersShowTheKeyboardFocus)
{
    const QPalette pal = QApplication::palette();
    QWidget window;
    window.resize(260, 170);
    auto* start = new QPushButton("Start", &window);
    start->setGeometry(10, 10, 80, 24);
    auto* check = new QCheckBox("3D Border", &window);
    check->setGeometry(10, 44, 160, 22);
    check->setChecked(true);
    auto* radio = new QRadioButton("Normal", &window);
    radio->setGeometry(10, 70, 160, 22);
    auto* light = new CColourPicker(&window);
    light->setGeometry(10, 100, 60, 24);
    light->SetColour(RGB(255, 255, 224));
    auto* dark = new CColourPicker(&window);
    dark->setGeometry(80, 100, 60, 24);
    dark->SetColour(RGB(0, 0, 139));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Hover(&window, QPoint(250, 160));
    start->setFocus();
    QCoreApplication::processEvents();

    QWidget* const order[] = {check, radio, light, dark};
    std::vector<QImage> unfocused;
    for (QWidget* control : order)
        unfocused.push_back(control->grab().toImage());
    for (std::size_t i = 0; i < std::size(order); ++i) {
        QWidget* control = order[i];
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus()) << i;
        const QImage focused = control->grab().toImage();
        const QRegion changed = Changed(unfocused[i], focused);
        ASSERT_FALSE(changed.isEmpty()) << i << ": the focus shows";
        const QRect frame = changed.boundingRect();
        if (auto* button = qobject_cast<QAbstractButton*>(control); !qobject_cast<CColourPicker*>(control)) {
            // Round the label, clear of the box, and dotted in the text colour.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect box = button->style()->subElementRect(qobject_cast<QCheckBox*>(control)
                                                                  ? QStyle::SE_CheckBoxIndicator
                                                                  : QStyle::SE_RadioButtonIndicator,
                                                              &option, button);
            EXPECT_GT(frame.left(), box.right()) << i;
            EXPECT_GE(frame.width(), button->fontMetrics().horizontalAdvance(button->text())) << i;
            EXPECT_EQ(QColor(focused.pixel(frame.topLeft())), pal.color(QPalette::WindowText)) << i;
            EXPECT_NE(QColor(focused.pixel(frame.topLeft() + QPoint(1, 0))), pal.color(QPalette::WindowText))
                << i;
        } else {
            // One pixel inside the coloured area, which starts inside the two-pixel edge.
            EXPECT_EQ(frame, control->rect().adjusted(3, 3, -3, -3)) << i;
            const QColor ink = control == dark ? QColor(Qt::white) : pal.color(QPalette::WindowText);
            EXPECT_EQ(QColor(focused.pixel(frame.topLeft())), ink) << i;
        }
        // Nothing else of the control changed.
        EXPECT_EQ(QRegion(frame).subtracted(QRegion(frame.adjusted(1, 1, -1, -1))).united(changed),
                  QRegion(frame).subtracted(QRegion(frame.adjusted(1, 1, -1, -1))))
            << i;
        SaveArtifact(focused.scaled(focused.size() * 3), QString("flat_style_focus_%1").arg(i));
    }
    SaveArtifact(window, "flat_style_focus_frames");

    // Space then works on the control that shows the focus.
    check->setFocus(Qt::TabFocusReason);
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_FALSE(check->isChecked());
}

// A small list's columns are as wide as their headings and widest values,
// the filler column taking the rest of the width. Texts wider than the list
// never push a column out of it: the name gives up width first and the
// address stays whole while it can; in a list too narrow for that, every
// column still shows. Rows added later refit them.
TEST_F(FlatStyleTest, FittedColumnsStayWithinTheListAndKeepTheAddressWhole)
{
    using namespace FittedColumns;
    QWidget window;
    window.resize(420, 200);
    auto* filledLast = new QTreeWidget(&window);
    filledLast->setGeometry(10, 10, 190, 120);
    auto* filledFirst = new QTreeWidget(&window);
    filledFirst->setGeometry(210, 10, 190, 120);
    auto* narrow = new QTreeWidget(&window);
    narrow->setGeometry(10, 135, 90, 60);
    for (QTreeWidget* list : {filledLast, filledFirst, narrow}) {
        list->setRootIsDecorated(false);
        list->setHeaderLabels({"Name", "IP address"});
        new QTreeWidgetItem(list, {"Lee", "127.0.0.1"});
    }
    KeepColumnsFitted(filledLast);
    KeepColumnsFitted(filledFirst, 0);
    KeepColumnsFitted(narrow);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const auto whole = [](QTreeWidget* list, int column) {
        return list->columnWidth(column) >= Natural(list, column);
    };
    const auto filled = [](QTreeWidget* list) {
        return list->columnWidth(0) + list->columnWidth(1) == list->viewport()->width();
    };
    for (QTreeWidget* list : {filledLast, filledFirst}) {
        EXPECT_TRUE(whole(list, 0) && whole(list, 1));
        EXPECT_TRUE(filled(list));
    }
    EXPECT_EQ(filledFirst->columnWidth(1), Natural(filledFirst, 1))
        << "the address as wide as it needs, the name the rest";
    EXPECT_EQ(filledLast->columnWidth(0), Natural(filledLast, 0))
        << "the name as wide as it needs, the address the rest";

    // A long name: the name gives up width, the address stays whole.
    for (QTreeWidget* list : {filledLast, filledFirst, narrow})
        new QTreeWidgetItem(list, {"Kim Minsu of the Example Trading Company", "255.255.255.255"});
    QCoreApplication::processEvents();
    for (QTreeWidget* list : {filledLast, filledFirst, narrow}) {
        EXPECT_TRUE(WithinViewport(list));
        EXPECT_TRUE(filled(list));
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                EXPECT_GT(InkInCell(list, row, column), 20) << row << " " << column;
    }
    for (QTreeWidget* list : {filledLast, filledFirst}) {
        EXPECT_TRUE(whole(list, 1));
        EXPECT_FALSE(whole(list, 0));
    }
    // Too narrow for a whole address: the longer column gave up more.
    EXPECT_GE(narrow->columnWidth(1), narrow->columnWidth(0) - 1);
    SaveArtifact(window, "fitted_columns");
}
