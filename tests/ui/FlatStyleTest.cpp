#include "Artifacts.h"

#include "controls/FlatStyle.h"
#include "controls/WhitePalette.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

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
