#include "Artifacts.h"
#include "FocusCycle.h"
#include "ModalDriver.h"

#include "app/BoxCapacityPage.h"
#include "app/ColorPage.h"
#include "app/MiscPage.h"
#include "app/OptionSheet.h"
#include "app/PersonalInfoPage.h"
#include "app/PopupPage.h"
#include "appcore/WspSettings.h"
#include "contactsui/IPAddressCtrl.h"
#include "controls/FlatStyle.h"
#include "controls/XPageSheet.h"
#include "platform/base/Network.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

template <typename T> T* Control(QWidget* page, int id)
{
    auto* control = qobject_cast<T*>(GetDlgItem(page, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Replaces an edit's text by keys, as a user does.
void Type(QWidget* page, int id, const QString& text)
{
    QLineEdit* edit = Control<QLineEdit>(page, id);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Replaces a number box's text by keys.
void TypeNumber(QWidget* page, int id, const char* text)
{
    QSpinBox* box = Control<QSpinBox>(page, id);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromLatin1(text));
}

// Types the numbers of a dotted address into the IP control's fields, one
// field each; fewer numbers leave the later fields blank.
void TypeAddress(CIPAddressCtrl* address, const char* text)
{
    ASSERT_NE(address, nullptr);
    const QStringList numbers = QString::fromUtf8(text).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (int i = 0; i < 4; ++i) {
        QLineEdit* field = address->GetField(i);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        if (i < numbers.size())
            QTest::keyClicks(field, numbers[i]);
    }
}

void ClickOk(COptionSheet& sheet)
{
    QTest::mouseClick(GetDlgItem(&sheet, IDOK), Qt::LeftButton);
}

} // namespace

// The options sheet on its own, over settings held in memory: what it refuses
// on OK and what it hands back.
class OptionSheetTest : public ::testing::Test
{
protected:
    // The program's look, so that what a user sees is what the tests see.
    static void SetUpTestSuite() { CFlatStyle::Install(); }

    // Runs the sheet modally over m_settings with act working in it; the
    // sheet's result. After IDOK the settings hold what the sheet stored.
    int Run(const std::function<void(COptionSheet&)>& act)
    {
        COptionSheet sheet(m_settings, nullptr);
        OnNextModal([&](QWidget* modal) {
            ASSERT_EQ(modal, &sheet);
            sheet.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
            act(sheet);
            if (sheet.isVisible()) // the case left it open: leave without storing
                QTest::mouseClick(GetDlgItem(&sheet, IDCANCEL), Qt::LeftButton);
        });
        const int result = sheet.DoModal();
        if (result == IDOK)
            sheet.Store(m_settings);
        return result;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& question : m_prompt.Questions())
            texts.push_back(question.text);
        return texts;
    }

    CWspSettings m_settings;
    CScriptedPrompt m_prompt;
    CScopedPrompt m_scope{m_prompt};
};

// The sheet opens at an offset from the send window; from a send window near
// the screen's bottom-right corner it is moved in, so that its OK and Cancel
// stand on the screen.
TEST_F(OptionSheetTest, FromAWindowNearTheScreensCornerOkAndCancelStayOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner(nullptr, Qt::FramelessWindowHint);
    owner.setGeometry(area.right() - 420, area.bottom() - 210, 410, 200);
    owner.show();
    COptionSheet sheet(m_settings, &owner);
    std::vector<QRect> buttons;
    OnNextModal([&](QWidget* modal) {
        for (const int id : {IDOK, IDCANCEL}) {
            const QWidget* button = GetDlgItem(modal, id);
            buttons.emplace_back(button->mapToGlobal(QPoint(0, 0)), button->size());
        }
        QTest::mouseClick(GetDlgItem(modal, IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    ASSERT_EQ(buttons.size(), 2u);
    for (const QRect& button : buttons)
        EXPECT_TRUE(area.contains(button)) << button.x() << "," << button.y();
}

// The message header that carries the name ends a value at ":", so a peer
// would read "Sales: Kim" as "Sales".
TEST_F(OptionSheetTest, ANameWithAColonIsRefusedOnItsPageAndTheSheetStaysOpen)
{
    m_settings.m_strFullName = "Kim";
    bool stayedOpen = false;
    const int result = Run([&](COptionSheet& sheet) {
        QWidget* info = sheet.GetPersonalInfoPage();
        Type(info, CPersonalInfoPage::IDC_NAME, "Sales: Kim");
        sheet.GetTabs()->SelectTab(COptionSheet::miscPage);
        ClickOk(sheet);
        stayedOpen = sheet.isVisible();
        EXPECT_EQ(sheet.GetTabs()->GetCurSel(), COptionSheet::personalInfoPage);
        EXPECT_TRUE(GetDlgItem(info, CPersonalInfoPage::IDC_NAME)->hasFocus());
        Type(info, CPersonalInfoPage::IDC_NAME, "Sales - Kim");
        ClickOk(sheet);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_settings.m_strFullName, "Sales - Kim");
    EXPECT_EQ(Messages(), std::vector<std::string>{"A name cannot hold \":\"."});
}

// A value the sheet was not asked to change goes back as it was stored, even
// one the page's own limits would not let a user type.
TEST_F(OptionSheetTest, StoredValuesTheUserLeavesAloneGoBackUnchanged)
{
    const CString longName = "Kim Minsu of the Example Trading Company Ltd"; // 44 characters
    const CString overlong(60, 'x');
    const struct
    {
        CString name;
        CString company;
        int speed;
        int sent;
        int received;
        CString colour; // the chat text colour
    } cases[] = {
        {longName, "Q7", 15, 20000, 30, "  0 128 255"},
        {"Lee", overlong, 0, 0, 10001, "300 0 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_settings.m_strFullName = c.name;
        m_settings.m_strCompany = c.company;
        m_settings.m_nOpenSpeed = c.speed;
        m_settings.m_nSentMessageNumber = c.sent;
        m_settings.m_nReceivedMessageNumber = c.received;
        m_settings.m_strChatFont = c.colour;
        const int result = Run([&](COptionSheet& sheet) {
            QWidget* info = sheet.GetPersonalInfoPage();
            EXPECT_EQ(FromQString(Control<QLineEdit>(info, CPersonalInfoPage::IDC_NAME)->text()), c.name);
            EXPECT_EQ(FromQString(Control<QLineEdit>(info, CPersonalInfoPage::IDC_COMPANY)->text()),
                      c.company);
            EXPECT_EQ(Control<QSpinBox>(sheet.GetPopupPage(), CPopupPage::IDC_SPEED)->value(), c.speed);
            EXPECT_EQ(Control<QSpinBox>(sheet.GetBoxCapacityPage(), CBoxCapacityPage::IDC_SENT)->value(),
                      c.sent);
            EXPECT_EQ(Control<QSpinBox>(sheet.GetBoxCapacityPage(), CBoxCapacityPage::IDC_RECEIVED)->value(),
                      c.received);
            ClickOk(sheet);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(m_settings.m_strFullName, c.name);
        EXPECT_EQ(m_settings.m_strCompany, c.company);
        EXPECT_EQ(m_settings.m_nOpenSpeed, c.speed);
        EXPECT_EQ(m_settings.m_nSentMessageNumber, c.sent);
        EXPECT_EQ(m_settings.m_nReceivedMessageNumber, c.received);
        EXPECT_EQ(m_settings.m_strChatFont, c.colour);
    }
    EXPECT_TRUE(Messages().empty());
}

// A name as long as the first-run form takes fits the name box.
TEST_F(OptionSheetTest, TheNameBoxTakesAsManyCharactersAsTheFirstRunForm)
{
    const QString typed(CPersonalInfoPage::kNameLimit + 5, QLatin1Char('n'));
    const int result = Run([&](COptionSheet& sheet) {
        Type(sheet.GetPersonalInfoPage(), CPersonalInfoPage::IDC_NAME, typed);
        ClickOk(sheet);
    });
    EXPECT_EQ(CPersonalInfoPage::kNameLimit, 50);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_settings.m_strFullName, CString(50, 'n'));
}

// Values typed outside a field's range are refused with a message naming the
// range, on the field's own page; the sheet stays open until they are mended.
TEST_F(OptionSheetTest, ValuesTypedOutsideTheirRangeAreRefusedWithTheRange)
{
    const struct
    {
        int page;
        int id;
        int CWspSettings::*setting;
        const char* typed;
        const char* message;
    } cases[] = {
        {COptionSheet::popupPage, CPopupPage::IDC_SPEED, &CWspSettings::m_nOpenSpeed, "15",
         "Please enter an integer between 1 and 10."},
        {COptionSheet::popupPage, CPopupPage::IDC_SPEED, &CWspSettings::m_nOpenSpeed, "0",
         "Please enter an integer between 1 and 10."},
        {COptionSheet::boxCapacityPage, CBoxCapacityPage::IDC_SENT, &CWspSettings::m_nSentMessageNumber,
         "20000", "Please enter an integer between 1 and 10000."},
        {COptionSheet::boxCapacityPage, CBoxCapacityPage::IDC_RECEIVED,
         &CWspSettings::m_nReceivedMessageNumber, "0", "Please enter an integer between 1 and 10000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_settings.m_nOpenSpeed = 5;
        m_settings.m_nSentMessageNumber = 50;
        m_settings.m_nReceivedMessageNumber = 50;
        const std::size_t asked = m_prompt.Questions().size();
        bool stayedOpen = false;
        const int result = Run([&](COptionSheet& sheet) {
            QWidget* page = sheet.GetTabs()->GetPage(c.page);
            TypeNumber(page, c.id, c.typed);
            sheet.GetTabs()->SelectTab(COptionSheet::personalInfoPage);
            ClickOk(sheet);
            stayedOpen = sheet.isVisible();
            EXPECT_EQ(sheet.GetTabs()->GetCurSel(), c.page);
            EXPECT_TRUE(GetDlgItem(page, c.id)->hasFocus());
            TypeNumber(page, c.id, "7");
            ClickOk(sheet);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, IDOK);
        ASSERT_EQ(m_prompt.Questions().size(), asked + 1);
        EXPECT_EQ(m_prompt.Questions().back().text, c.message);
        EXPECT_EQ(m_settings.*c.setting, 7);
    }
}

// The arrows step only within the range, also from a stored value outside it.
TEST_F(OptionSheetTest, ArrowKeysStayWithinTheRange)
{
    m_settings.m_nOpenSpeed = 15;
    m_settings.m_nSentMessageNumber = 10000;
    const int result = Run([&](COptionSheet& sheet) {
        QSpinBox* speed = Control<QSpinBox>(sheet.GetPopupPage(), CPopupPage::IDC_SPEED);
        QTest::keyClick(speed, Qt::Key_Down);
        EXPECT_EQ(speed->value(), 10);
        QTest::keyClick(speed, Qt::Key_Up);
        EXPECT_EQ(speed->value(), 10);
        QSpinBox* sent = Control<QSpinBox>(sheet.GetBoxCapacityPage(), CBoxCapacityPage::IDC_SENT);
        QTest::keyClick(sent, Qt::Key_PageUp);
        EXPECT_EQ(sent->value(), 10000);
        ClickOk(sheet);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_settings.m_nOpenSpeed, 10);
    EXPECT_TRUE(Messages().empty());
}

// Enter is OK and Escape is Cancel wherever the focus is on a page.
TEST_F(OptionSheetTest, EnterIsOkAndEscapeIsCancelFromAnyField)
{
    const struct
    {
        const char* what;
        int page;
        int id;
        Qt::Key key;
        int result;
    } cases[] = {
        {"name, Enter", COptionSheet::personalInfoPage, CPersonalInfoPage::IDC_NAME, Qt::Key_Return, IDOK},
        {"name, Escape", COptionSheet::personalInfoPage, CPersonalInfoPage::IDC_NAME, Qt::Key_Escape,
         IDCANCEL},
        {"speed, keypad Enter", COptionSheet::popupPage, CPopupPage::IDC_SPEED, Qt::Key_Enter, IDOK},
        {"check box, Enter", COptionSheet::miscPage, CMiscPage::kCheckIds[CMiscPage::confirm], Qt::Key_Return,
         IDOK},
        {"check box, Escape", COptionSheet::miscPage, CMiscPage::kCheckIds[CMiscPage::confirm],
         Qt::Key_Escape, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_settings.m_strFullName = "Kim";
        const int result = Run([&](COptionSheet& sheet) {
            sheet.GetTabs()->SelectTab(c.page);
            QWidget* field = GetDlgItem(sheet.GetTabs()->GetPage(c.page), c.id);
            ASSERT_NE(field, nullptr);
            field->setFocus();
            if (c.page == COptionSheet::personalInfoPage)
                QTest::keyClicks(field, "m");
            QTest::keyClick(field, c.key);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_settings.m_strFullName,
                  c.result == IDOK && c.page == COptionSheet::personalInfoPage ? "Kimm" : "Kim");
    }

    // Enter is OK with its checks: a speed out of range keeps the sheet open.
    bool stayedOpen = false;
    Run([&](COptionSheet& sheet) {
        TypeNumber(sheet.GetPopupPage(), CPopupPage::IDC_SPEED, "15");
        QTest::keyClick(GetDlgItem(sheet.GetPopupPage(), CPopupPage::IDC_SPEED), Qt::Key_Return);
        stayedOpen = sheet.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please enter an integer between 1 and 10."});
}

// The own address is typed into the four fields of an IP control. With quick
// start on, an address typed only in part is refused on the Misc. page, and
// the sheet stays open with the first blank field to type into; four fields
// store the address, four blank ones store none (it is looked up at start).
TEST_F(OptionSheetTest, QuickStartRefusesAnOwnAddressTypedOnlyInPart)
{
    const struct
    {
        const char* quickStart; // "1" on
        const char* typed;
        bool refused;
        CString stored;
    } cases[] = {
        {"1", "10.0.0", true, "10.0.0.5"}, // mended to 10.0.0.5
        {"1", "10", true, "10.0.0.5"},
        {"1", "192.168.0.7", false, "192.168.0.7"},
        {"1", "", false, ""},
        {"0", "10.0.0", false, "172.16.0.1"}, // not stored without quick start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.quickStart) + " " + c.typed);
        m_settings.m_nQuickStart = 1;
        m_settings.m_strLocalIP = "172.16.0.1";
        const std::size_t asked = m_prompt.Questions().size();
        bool stayedOpen = false;
        const int result = Run([&](COptionSheet& sheet) {
            QWidget* misc = sheet.GetMiscPage();
            auto* address = GetDlgItemAs<CIPAddressCtrl>(misc, CMiscPage::IDC_IP);
            ASSERT_NE(address, nullptr);
            EXPECT_EQ(address->GetAddress(), "172.16.0.1");
            TypeAddress(address, c.typed);
            if (*c.quickStart == '0')
                QTest::mouseClick(Control<QCheckBox>(misc, CMiscPage::kCheckIds[CMiscPage::quickStart]),
                                  Qt::LeftButton, {}, QPoint(5, 11));
            sheet.GetTabs()->SelectTab(COptionSheet::soundPage);
            ClickOk(sheet);
            stayedOpen = sheet.isVisible();
            if (!stayedOpen)
                return;
            EXPECT_EQ(sheet.GetTabs()->GetCurSel(), COptionSheet::miscPage);
            const int blank = static_cast<int>(QString::fromUtf8(c.typed).split('.').size());
            EXPECT_TRUE(address->GetField(blank)->hasFocus());
            SaveArtifact(sheet, "options_misc_address_refused");
            TypeAddress(address, "10.0.0.5");
            ClickOk(sheet);
        });
        EXPECT_EQ(stayedOpen, c.refused);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(m_settings.m_strLocalIP, c.stored);
        ASSERT_EQ(m_prompt.Questions().size(), asked + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(m_prompt.Questions().back().text, "Input IP address.");
        }
    }
}

// Get IP offers the address start-up would find: the fixed one when copies
// share a host, else an interface's that is not a loopback (the host name
// often stands for 127.0.1.1, which reaches no peer). With none it says so
// and leaves the address as it was. The case with no address runs in a
// network namespace whose only link is loopback.
TEST_F(OptionSheetTest, GetIpOffersTheAddressStartUpWouldFindAndSaysSoWhenThereIsNone)
{
    for (const char* fixed : {"127.0.0.214", static_cast<const char*>(nullptr)}) {
        ScopedEnv address("TANDEMWISP_ADDRESS", fixed);
        const CString found = GetOwnIPAddress();
        SCOPED_TRACE(found);
        if (fixed) {
            ASSERT_EQ(found, fixed);
        } else {
            EXPECT_FALSE(IsLoopbackAddress(found));
        }
        m_settings.m_nQuickStart = 1;
        m_settings.m_strLocalIP = "172.16.0.1";
        const std::size_t asked = m_prompt.Questions().size();
        Run([&](COptionSheet& sheet) {
            sheet.GetTabs()->SelectTab(COptionSheet::miscPage);
            QWidget* misc = sheet.GetMiscPage();
            QTest::mouseClick(Control<QPushButton>(misc, CMiscPage::IDC_GET_IP), Qt::LeftButton);
            EXPECT_EQ(GetDlgItemAs<CIPAddressCtrl>(misc, CMiscPage::IDC_IP)->GetAddress(),
                      found.IsEmpty() ? "172.16.0.1" : found);
            ClickOk(sheet);
        });
        EXPECT_EQ(m_settings.m_strLocalIP, found.IsEmpty() ? "172.16.0.1" : found);
        std::vector<std::string> told = Messages();
        told.erase(told.begin(), told.begin() + static_cast<std::ptrdiff_t>(asked));
        if (found.IsEmpty()) {
            EXPECT_EQ(told, std::vector<std::string>{
                                "Fail to get IP address.!\r\nTCP/IP protocol and IP address needed."});
        } else {
            EXPECT_TRUE(told.empty());
        }
    }
}

// The maker's name is engraved in the free band left of OK and Cancel: text
// in the shadow colour over a copy in the highlight colour one pixel right
// and down, and nothing of it under the buttons.
TEST_F(OptionSheetTest, TheMakersNameIsEngravedBesideTheButtons)
{
    const QPalette pal = QApplication::palette();
    Run([&](COptionSheet& sheet) {
        const QImage image = SaveArtifact(sheet, "options_sheet_banner");
        const QRect ok = GetDlgItem(&sheet, IDOK)->geometry();
        const QRect band(7, ok.top(), ok.left() - 7, ok.height());
        int shadow = 0;
        int light = 0;
        int under = 0; // highlight pixels with shadow up and left of them
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x) {
                const QColor colour(image.pixel(x, y));
                shadow += colour == pal.color(QPalette::Dark) ? 1 : 0;
                light += colour == pal.color(QPalette::Light) ? 1 : 0;
                under += colour == pal.color(QPalette::Light) &&
                                 QColor(image.pixel(x - 1, y - 1)) == pal.color(QPalette::Dark)
                             ? 1
                             : 0;
            }
        EXPECT_GT(shadow, 100);
        EXPECT_GT(light, 10);
        EXPECT_GT(under, 10);
        // The letters are 16 pixels high, the band as high as the buttons.
        int top = band.bottom();
        int bottom = band.top();
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (QColor(image.pixel(x, y)) == pal.color(QPalette::Dark)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_LE(bottom - top + 1, 16);
        EXPECT_GE(bottom - top + 1, 9);
    });
}

// Tab onto "3D Border" shows the focus round its label; Space then unticks
// the box that shows it.
TEST_F(OptionSheetTest, TabOntoACheckBoxShowsTheFocusBeforeSpaceTicksIt)
{
    m_settings.m_n3DBorderCheck = 1;
    Run([&](COptionSheet& sheet) {
        sheet.GetTabs()->SelectTab(COptionSheet::miscPage);
        QWidget* misc = sheet.GetMiscPage();
        auto* border = Control<QCheckBox>(misc, CMiscPage::kCheckIds[CMiscPage::border3D]);
        // The check box before it in the tab order.
        QWidget* before = border->previousInFocusChain();
        while (before && !(before->focusPolicy() & Qt::TabFocus))
            before = before->previousInFocusChain();
        ASSERT_NE(before, nullptr);
        before->setFocus();
        QApplication::processEvents();
        const QImage unfocused = border->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(border->hasFocus());
        const QImage focused = border->grab().toImage();
        int changed = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                changed += focused.pixel(x, y) != unfocused.pixel(x, y) ? 1 : 0;
        EXPECT_GT(changed, 40) << "the focus shows round the label";
        SaveArtifact(sheet, "options_misc_border_focused");
        QTest::keyClick(border, Qt::Key_Space);
        EXPECT_FALSE(border->isChecked());
        ClickOk(sheet);
    });
    EXPECT_EQ(m_settings.m_n3DBorderCheck, 0);
}

// Tab walks the tab strip, every control of the page shown, OK and Cancel,
// and back to the strip; Shift+Tab walks the same circle backwards. From the
// strip, Tab enters the page.
TEST_F(OptionSheetTest, TabAndShiftTabWalkStripPageOkAndCancelInACircle)
{
    for (const int page : {COptionSheet::personalInfoPage, COptionSheet::soundPage, COptionSheet::popupPage,
                           COptionSheet::colorPage, COptionSheet::boxCapacityPage, COptionSheet::miscPage}) {
        SCOPED_TRACE(page);
        m_settings.m_nQuickStart = 1;
        Run([&](COptionSheet& sheet) {
            CXPageSheet* strip = sheet.GetTabs();
            strip->SelectTab(page);
            const std::vector<QWidget*> forward = FocusCycle(strip);
            std::vector<QWidget*> backward = FocusCycle(strip, true);
            ASSERT_GE(forward.size(), 4u);
            EXPECT_TRUE(Covers(forward, TabStops(&sheet))) << forward.size();
            EXPECT_EQ(forward.size(), TabStops(&sheet).size());
            EXPECT_TRUE(strip->GetCurPage()->isAncestorOf(forward[1]));
            EXPECT_EQ(forward[forward.size() - 2], GetDlgItem(&sheet, IDOK));
            EXPECT_EQ(forward.back(), GetDlgItem(&sheet, IDCANCEL));
            std::reverse(backward.begin() + 1, backward.end());
            EXPECT_EQ(backward, forward);
            EXPECT_EQ(strip->GetCurSel(), page) << "Tab never changes the page";
        });
    }
}
