/*
 * Drives the options sheet of a send window through its widgets, the way a user would, and checks
 * what reaches the settings file, the running window and a restarted one. The helpers find
 * controls by id and act on them: they click, type, pick a colour from a picker's pop-up, fill the
 * four fields of an address control and set spin boxes. StartOwner (re)creates the send window
 * from the settings file. RunOptions registers a handler for the next modal before it issues the
 * options command, so the handler runs inside the sheet's modal loop and must close the sheet
 * itself with Ok or Cancel. Prompt answers for files, folders and colours are queued before the
 * sheet opens, and the tests expect them to be taken in the order they were queued.
 */
#include "Artifacts.h"
#include "ModalDriver.h"
#include "SendWindowFixture.h"

#include "app/BoxCapacityPage.h"
#include "app/ColorPage.h"
#include "app/ConfirmDlg.h"
#include "app/MiscPage.h"
#include "app/OptionSheet.h"
#include "app/PersonalInfoPage.h"
#include "app/PopupPage.h"
#include "app/SoundPage.h"
#include "appcore/MessageBoxFiles.h"
#include "contactsui/IPAddressCtrl.h"
#include "controls/ColourPicker.h"
#include "controls/ColourPopup.h"
#include "controls/FlatStyle.h"
#include "controls/XPageSheet.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <filesystem>

namespace {

// Casts the control with this id to T. A missing control, or one of another type, fails the test
// but still returns nullptr, because EXPECT does not return, so callers check the result before
// using it.
template <typename T> T* Control(QWidget* page, int id)
{
    auto* control = qobject_cast<T*>(GetDlgItem(page, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// The click lands 8 pixels in from the left edge, at half the height. The ASSERT only returns from
// this void helper, so the calling test goes on after a missing control.
void Click(QWidget* page, int id)
{
    QWidget* button = GetDlgItem(page, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Drops a colour picker down and clicks one of its pop-up's cells or boxes.
void PickColour(QWidget* page, int id, int cell)
{
    auto* picker = qobject_cast<CColourPicker*>(GetDlgItem(page, id));
    ASSERT_NE(picker, nullptr) << id;
    QTest::mouseClick(picker, Qt::LeftButton);
    CColourPopup* popup = picker->GetPopup();
    ASSERT_NE(popup, nullptr) << id;
    // The cell is hovered before it is clicked; the colour page test checks that the pop-up tracks
    // this as its hot index.
    const QPoint at = popup->GetCellRect(cell).center();
    QTest::mouseMove(popup, at);
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    // A pick closes the pop-up, so once pending events run the picker reports no pop-up.
    EXPECT_EQ(picker->GetPopup(), nullptr) << id;
}

// "More Colours...": the colour comes from the prompt's colour dialog.
void PickMoreColours(QWidget* page, int id)
{
    // The custom box opens the prompt's colour dialog, which takes the next colour queued with
    // AnswerColor.
    PickColour(page, id, CColourPopup::kCustomBox);
}

void Type(QWidget* page, int id, const QString& text)
{
    QLineEdit* edit = Control<QLineEdit>(page, id);
    ASSERT_NE(edit, nullptr);
    // Selecting everything first makes the typed text replace the old contents instead of being
    // added to them.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Types a dotted address into the IP control, one number a field.
void TypeAddress(QWidget* page, int id, const char* text)
{
    auto* address = GetDlgItemAs<CIPAddressCtrl>(page, id);
    ASSERT_NE(address, nullptr) << id;
    const QStringList numbers = QString::fromUtf8(text).split(QLatin1Char('.'));
    // All four fields are always typed. A missing number leaves its field empty: "10.1" fills 10
    // and 1 and clears the last two fields. Numbers past the fourth are ignored.
    for (int i = 0; i < 4; ++i) {
        QLineEdit* field = address->GetField(i);
        field->selectAll();
        QTest::keyClicks(field, i < numbers.size() ? numbers[i] : QString());
    }
}

void SetNumber(QWidget* page, int id, int value)
{
    QSpinBox* box = Control<QSpinBox>(page, id);
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
    // Commits the typed text to the spin box's value at once, without waiting for the box to lose
    // focus.
    box->interpretText();
}

QByteArray ReadAll(const CString& path)
{
    QFile file(ToQString(path));
    // A file that cannot be opened reads as empty, so CancelChangesNothing still compares equal
    // when no file exists before or after.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class OptionsTest : public SendWindowFixture
{
protected:
    // The program's look, so the screenshots show the windows as they are.
    static void SetUpTestSuite() { CFlatStyle::Install(); }
    // The old window is destroyed before the new one is built, so the new one reads only what is
    // in the file; calling this a second time acts as a restart.
    void StartOwner()
    {
        m_owner.reset();
        m_owner = std::make_unique<CTestWspDlg>();
        ASSERT_TRUE(m_owner->CreateModeless());
        m_owner->FinishTransition();
    }
    void TearDown() override { m_owner.reset(); }

    // Opens the options from the send window's menu command and lets act
    // work in the sheet; true when the sheet ran.
    bool RunOptions(const std::function<void(COptionSheet&)>& act)
    {
        bool ran = false;
        // The handler must be registered before OnCommand, which blocks in the sheet's modal loop.
        // ran stays false if no modal appears, and also if the modal is not a COptionSheet,
        // because the ASSERT returns before ran is set.
        OnNextModal([&](QWidget* modal) {
            auto* sheet = dynamic_cast<COptionSheet*>(modal);
            ASSERT_NE(sheet, nullptr);
            ran = true;
            act(*sheet);
        });
        m_owner->OnCommand(CWspDlg::ID_OPTIONS);
        return ran;
    }

    // The send window under test; StartOwner replaces it and TearDown destroys it.
    std::unique_ptr<CTestWspDlg> m_owner;
};

TEST_F(OptionsTest, EveryOptionIsChangedThroughTheSheetAppliedOnOkAndReadBackAfterARestart)
{
    // Style 4 and quick start are preset, so the sheet opens with Normal checked and the IP
    // control enabled; TypeAddress below needs that control enabled.
    WriteSettings({{{"Open", "Type"}, "4"}, {{"Misc", "QuickStart"}, "1"}});
    StartOwner();
    // Thirty sent messages, of which the newest ten stay at a capacity of 10.
    CMessageBoxFiles sent(CMessageBoxFiles::sentBox);
    // Stored with a capacity of 50, all thirty stay. Lowering the sent capacity to 10 and pressing
    // Ok must trim them to titles 20 to 29.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(sent.Store("bob", "title " + std::to_string(i), "date", "body", 50));
    // A confirm window already stands with the 3D skin; turning the border off must reach it while
    // it is open.
    ASSERT_NE(FindTopLevel<CConfirmDlg>(), nullptr);
    EXPECT_TRUE(FindTopLevel<CConfirmDlg>()->IsSkinned());
    const CString wave = m_homeDir / "Ring.wav";
    const CString downloads = m_homeDir / "Downloads";
    ASSERT_TRUE(std::filesystem::create_directory(downloads.c_str()));
    CStringList files;
    files.AddTail(wave);
    // Browsing for the opening sound returns the wave file, and the folder browse returns the
    // downloads directory.
    m_prompt.AnswerFiles(files);
    m_prompt.AnswerFolder(downloads);
    // Six colours, one for each picker in kPickerIds order; the keys table expects them as
    // SendTitleFont, SendTextFont, SendTitleBkg, SendTextBkg, ChatFont and ChatBackground, in that
    // order.
    const COLORREF colours[] = {RGB(10, 20, 30),    RGB(40, 50, 60),  RGB(217, 229, 200),
                                RGB(250, 250, 240), RGB(0, 128, 255), RGB(30, 30, 30)};
    for (COLORREF colour : colours)
        m_prompt.AnswerColor(colour);

    ASSERT_TRUE(RunOptions([&](COptionSheet& sheet) {
        EXPECT_EQ(FromQString(sheet.windowTitle()), "Option");
        // The sheet opens on the sound tab, not on the first tab.
        EXPECT_EQ(sheet.GetTabs()->GetCurSel(), COptionSheet::soundPage);
        // Type 4 stands for Normal.
        EXPECT_TRUE(Control<QRadioButton>(sheet.GetPopupPage(), CPopupPage::kStyleIds[4])->isChecked());

        QWidget* info = sheet.GetPersonalInfoPage();
        // Longer than thirty characters; after Ok the send window's name field is expected to show
        // only a leading part of it.
        Type(info, CPersonalInfoPage::IDC_NAME, "Carol Example with a name longer than thirty");
        Type(info, CPersonalInfoPage::IDC_COMPANY, "Example Ltd");
        Type(info, CPersonalInfoPage::IDC_EMAIL, "carol@example.org");
        Type(info, CPersonalInfoPage::IDC_SERVER, "smtp.example.org");

        QWidget* sound = sheet.GetSoundPage();
        // The edit shows only the file name, while the settings store the full path (see SendPath
        // below).
        Click(sound, CSoundPage::kBrowseIds[CSoundPage::opening]);
        EXPECT_EQ(FromQString(Control<QLineEdit>(sound, CSoundPage::kEditIds[CSoundPage::opening])->text()),
                  "Ring.wav");
        // One click leaves BellCheck stored as 0, so the bell box starts ticked; unticking it
        // greys out its browse button.
        Click(sound, CSoundPage::kCheckIds[CSoundPage::bell]);
        EXPECT_FALSE(GetDlgItem(sound, CSoundPage::kBrowseIds[CSoundPage::bell])->isEnabled());

        QWidget* popup = sheet.GetPopupPage();
        // The style buttons are exclusive: checking style 2 unchecks Normal.
        Click(popup, CPopupPage::kStyleIds[2]);
        EXPECT_FALSE(Control<QRadioButton>(popup, CPopupPage::kStyleIds[4])->isChecked());
        SetNumber(popup, CPopupPage::IDC_SPEED, 3);

        for (int id : CColorPage::kPickerIds)
            PickMoreColours(sheet.GetColorPage(), id);

        SetNumber(sheet.GetBoxCapacityPage(), CBoxCapacityPage::IDC_SENT, 10);
        SetNumber(sheet.GetBoxCapacityPage(), CBoxCapacityPage::IDC_RECEIVED, 20);

        QWidget* misc = sheet.GetMiscPage();
        // Each click toggles a box. The stored values show that confirm, clear, autoAddressStore
        // and border3D start ticked, and minimize starts unticked.
        for (int flag : {CMiscPage::confirm, CMiscPage::clear, CMiscPage::minimize,
                         CMiscPage::autoAddressStore, CMiscPage::border3D})
            Click(misc, CMiscPage::kCheckIds[flag]);
        TypeAddress(misc, CMiscPage::IDC_IP, "10.1.2.3");
        Click(misc, CMiscPage::IDC_BROWSE);
        EXPECT_EQ(FromQString(Control<QLineEdit>(misc, CMiscPage::IDC_FOLDER)->text()), downloads);

        const char* names[] = {"user_info", "sound", "popup", "color", "message_box", "misc"};
        // Tab indices run from 0 to pageCount - 1 and match the order of names, which must have
        // pageCount entries.
        for (int page = 0; page < COptionSheet::pageCount; ++page) {
            sheet.GetTabs()->SelectTab(page);
            SaveArtifact(sheet, QString("options_page_") + names[page]);
        }
        // Nothing is applied before Ok.
        EXPECT_EQ(As<CSkinSettings>(*m_owner).GetSettings().m_strFullName, "Noname");
        // Ok ends the modal loop, so OnCommand in RunOptions returns and the checks below see the
        // applied settings.
        QTest::mouseClick(GetDlgItem(&sheet, IDOK), Qt::LeftButton);
    }));

    // The send window's name field shows as much of the name as it holds.
    const CString shown =
        FromQString(static_cast<QLineEdit*>(GetDlgItem(m_owner.get(), CWspDlg::IDC_NAME))->text());
    // At least ten characters must show, and they must be the start of the typed name (Find
    // returns 0).
    EXPECT_GE(shown.GetLength(), 10);
    EXPECT_EQ(CString("Carol Example with a name longer than thirty").Find(shown), 0) << shown;
    // The open confirm window lost its 3D border at once.
    ASSERT_NE(FindTopLevel<CConfirmDlg>(), nullptr);
    // The border option was applied to the confirm window that was already open.
    EXPECT_FALSE(FindTopLevel<CConfirmDlg>()->IsSkinned());
    std::vector<BOXRECORD> records;
    ASSERT_TRUE(sent.ReadIndex(records));
    ASSERT_EQ(records.size(), 10u);
    // The oldest message kept is title 20, the first of the newest ten of the thirty stored.
    EXPECT_STREQ(records.front().title, "title 20");

    // What the file holds, and what a restart reads from it.
    const struct
    {
        const char* section;
        const char* key;
        CString value;
    } keys[] = {
        {"PersonalInfo", "FullName", "Carol Example with a name longer than thirty"},
        {"PersonalInfo", "Company", "Example Ltd"},
        {"PersonalInfo", "EMail", "carol@example.org"},
        {"PersonalInfo", "SMTP", "smtp.example.org"},
        {"Sound", "SendPath", wave},
        {"Sound", "BellCheck", "0"},
        {"Sound", "SendCheck", "1"},
        {"Open", "Type", "2"},
        {"Open", "Speed", "3"},
        {"Color", "SendTitleFont", "10 20 30"},
        {"Color", "SendTextFont", "40 50 60"},
        {"Color", "SendTitleBkg", "217 229 200"},
        {"Color", "SendTextBkg", "250 250 240"},
        {"Color", "ChatFont", "0 128 255"},
        {"Color", "ChatBackground", "30 30 30"},
        {"MailBox", "Sent message number", "10"},
        {"MailBox", "Received message number", "20"},
        {"Misc", "ConfirmCheck", "0"},
        {"Misc", "ClearCheck", "0"},
        {"Misc", "MinimizeCheck", "1"},
        {"Misc", "AutoAddressStore", "0"},
        {"Misc", "QuickStart", "1"},
        {"Misc", "3DBorderCheck", "0"},
        {"Misc", "LocalIP", "10.1.2.3"},
        {"Misc", "DownFolder", downloads},
    };
    // Each value is read back from the file itself, not from the window's memory.
    for (const auto& k : keys)
        EXPECT_EQ(ReadSetting(k.section, k.key), k.value) << k.section << " " << k.key;

    // A fresh send window built from the file, as after a restart.
    StartOwner();
    const CWspSettings& s = As<CSkinSettings>(*m_owner).GetSettings();
    EXPECT_EQ(s.m_strFullName, "Carol Example with a name longer than thirty");
    EXPECT_EQ(s.m_strSmtpServer, "smtp.example.org");
    EXPECT_EQ(s.m_strSendPath, wave);
    EXPECT_EQ(s.m_nBellCheck, 0);
    EXPECT_EQ(s.m_nOpenType, 2);
    EXPECT_EQ(s.m_nOpenSpeed, 3);
    // The colour is stored as text such as "0 128 255", and ColorFromText turns it back into a
    // COLORREF.
    EXPECT_EQ(ColorFromText(s.m_strChatFont), RGB(0, 128, 255));
    EXPECT_EQ(s.m_nSentMessageNumber, 10);
    EXPECT_EQ(s.m_nReceivedMessageNumber, 20);
    EXPECT_EQ(s.m_nMinimizeCheck, 1);
    EXPECT_EQ(s.m_n3DBorderCheck, 0);
    EXPECT_EQ(s.m_strDownFolder, downloads);
    // The restarted sheet shows what was stored.
    ASSERT_TRUE(RunOptions([&](COptionSheet& sheet) {
        EXPECT_TRUE(Control<QRadioButton>(sheet.GetPopupPage(), CPopupPage::kStyleIds[2])->isChecked());
        EXPECT_FALSE(
            Control<QCheckBox>(sheet.GetSoundPage(), CSoundPage::kCheckIds[CSoundPage::bell])->isChecked());
        EXPECT_EQ(sheet.GetColorPage()->GetColor(CColorPage::titleText), RGB(10, 20, 30));
        EXPECT_EQ(Control<QSpinBox>(sheet.GetBoxCapacityPage(), CBoxCapacityPage::IDC_SENT)->value(), 10);
        // Cancel, so this second sheet writes nothing.
        QTest::mouseClick(GetDlgItem(&sheet, IDCANCEL), Qt::LeftButton);
    }));
}

TEST_F(OptionsTest, CancelChangesNothing)
{
    StartOwner();
    // A byte-for-byte snapshot of the file; Cancel must leave it exactly the same.
    const QByteArray before = ReadAll(CWspSettings::GetSettingsPath());
    // Consumed by the single "More Colours..." pick below.
    m_prompt.AnswerColor(RGB(1, 2, 3));
    ASSERT_TRUE(RunOptions([&](COptionSheet& sheet) {
        Type(sheet.GetPersonalInfoPage(), CPersonalInfoPage::IDC_NAME, "Someone else");
        PickMoreColours(sheet.GetColorPage(), CColorPage::kPickerIds[0]);
        SetNumber(sheet.GetBoxCapacityPage(), CBoxCapacityPage::IDC_SENT, 5);
        Click(sheet.GetMiscPage(), CMiscPage::kCheckIds[CMiscPage::confirm]);
        QTest::mouseClick(GetDlgItem(&sheet, IDCANCEL), Qt::LeftButton);
    }));
    // Neither the file nor the in-memory settings change; the checks below compare against the
    // values the window starts with.
    EXPECT_EQ(ReadAll(CWspSettings::GetSettingsPath()), before);
    const CWspSettings& s = As<CSkinSettings>(*m_owner).GetSettings();
    EXPECT_EQ(s.m_strFullName, "Noname");
    EXPECT_EQ(s.m_strSendTitleFont, "0 0 0");
    EXPECT_EQ(s.m_nSentMessageNumber, 50);
    EXPECT_EQ(s.m_nConfirmCheck, 1);
}

TEST_F(OptionsTest, OpeningTheOptionsKeepsTheWindowStateAndRecipientsOfThisRun)
{
    // Writes straight to the file behind the running window. Ok on the sheet must not reload these
    // values: the window keeps its own always-on-top flag, recent list and send rectangle.
    StartOwner();
    // Another writer changed the file under the running program.
    ASSERT_TRUE(WritePrivateProfileString("AlwaysOnTop", "Send", "1", CWspSettings::kFileName));
    ASSERT_TRUE(WritePrivateProfileString("Address", "1", "stale", CWspSettings::kFileName));
    ASSERT_TRUE(WritePrivateProfileString("SendPos", "Left", "777", CWspSettings::kFileName));
    // Snapshots taken before the sheet opens, to compare with after Ok.
    const CWspSettings::WindowRect send = As<CSkinSettings>(*m_owner).GetSettings().m_rcSend;
    const CString recent = As<CSkinSettings>(*m_owner).GetSettings().m_listRecent.GetAt(0);
    ASSERT_TRUE(
        RunOptions([](COptionSheet& sheet) { QTest::mouseClick(GetDlgItem(&sheet, IDOK), Qt::LeftButton); }));
    const CWspSettings& s = As<CSkinSettings>(*m_owner).GetSettings();
    EXPECT_EQ(s.m_nSendAlwaysOnTop, 0);
    EXPECT_EQ(s.m_listRecent.GetAt(0), recent);
    EXPECT_EQ(s.m_rcSend, send);
}

TEST_F(OptionsTest, AStyleOutsideTheFiveAndAnAddressWithoutQuickStartAreKept)
{
    const struct
    {
        const char* type;
        const char* quickStart;
        CString storedIP;
    } cases[] = {
        {"7", "0", "192.168.1.20"}, // no style checked, Ok keeps 7; the address stays
        {"4", "1", "10.9.8.7"},     // Normal checked, Ok keeps 4; quick start takes the address
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        WriteSettings({{{"Open", "Type"}, c.type},
                       {{"Misc", "QuickStart"}, c.quickStart},
                       {{"Misc", "LocalIP"}, "192.168.1.20"}});
        StartOwner();
        ASSERT_TRUE(RunOptions([](COptionSheet& sheet) {
            QWidget* misc = sheet.GetMiscPage();
            const bool quick =
                Control<QCheckBox>(misc, CMiscPage::kCheckIds[CMiscPage::quickStart])->isChecked();
            EXPECT_EQ(GetDlgItem(misc, CMiscPage::IDC_IP)->isEnabled(), quick);
            EXPECT_EQ(GetDlgItem(misc, CMiscPage::IDC_GET_IP)->isEnabled(), quick);
            if (quick) {
                // Get IP takes the address this copy is bound to.
                Click(misc, CMiscPage::IDC_GET_IP);
                // The address this test copy is bound to.
                EXPECT_EQ(GetDlgItemAs<CIPAddressCtrl>(misc, CMiscPage::IDC_IP)->GetAddress(), "127.0.0.213");
            }
            // A disabled control still takes a text set from code, as a user
            // could have typed it before switching quick start off.
            GetDlgItemAs<CIPAddressCtrl>(misc, CMiscPage::IDC_IP)->SetAddress("10.9.8.7");
            int checked = 0;
            for (int id : CPopupPage::kStyleIds)
                checked += Control<QRadioButton>(sheet.GetPopupPage(), id)->isChecked() ? 1 : 0;
            // With type 7 no style button is checked; with type 4 only Normal is checked.
            EXPECT_EQ(checked, quick ? 1 : 0);
            QTest::mouseClick(GetDlgItem(&sheet, IDOK), Qt::LeftButton);
        }));
        EXPECT_EQ(ReadSetting("Open", "Type"), c.type);
        EXPECT_EQ(ReadSetting("Misc", "LocalIP"), c.storedIP);
    }
}

TEST(SoundPageTest, AnEditShowsTheFileNameOfItsPath)
{
    EXPECT_EQ(CSoundPage::ShownName("/home/a/Ring.wav"), "Ring.wav");
    EXPECT_EQ(CSoundPage::ShownName("C:\\Sounds\\Bell.wav"), "Bell.wav");
    EXPECT_EQ(CSoundPage::ShownName("Bell.wav"), "Bell.wav");
}

// Each colour of the page is a colour picker showing it; a picker drops down
// the grid of named colours with "More Colours..." and no "Automatic" entry,
// and a cell clicked there is the colour Ok stores.
TEST_F(OptionsTest, TheColourPageIsSixPickersWhoseGridChoiceOkStores)
{
    // Two non-default colours, so the centre pixel of each picker can be checked against them.
    WriteSettings({{{"Color", "SendTitleBkg"}, "217 229 252"}, {{"Color", "ChatBackground"}, "0 0 139"}});
    StartOwner();
    ASSERT_TRUE(RunOptions([&](COptionSheet& sheet) {
        sheet.GetTabs()->SelectTab(COptionSheet::colorPage);
        CColorPage* page = sheet.GetColorPage();
        const QImage shown = page->grab().toImage();
        const struct
        {
            CColorPage::Colour which;
            QColor colour;
        } expected[] = {{CColorPage::titleBackground, QColor(217, 229, 252)},
                        {CColorPage::chatBackground, QColor(0, 0, 139)}};
        for (const auto& e : expected) {
            CColourPicker* picker = page->GetPicker(e.which);
            ASSERT_NE(picker, nullptr);
            // An empty default text means no "Automatic" entry; the default box's rect is empty,
            // as checked below.
            EXPECT_EQ(picker->GetDefaultText(), "");
            EXPECT_EQ(picker->GetCustomText(), "More Colours...");
            const QPoint centre = picker->mapTo(page, picker->rect().center());
            EXPECT_EQ(shown.pixelColor(centre), e.colour) << e.which;
        }

        CColourPicker* chat = page->GetPicker(CColorPage::chatText);
        QTest::mouseClick(chat, Qt::LeftButton);
        CColourPopup* popup = chat->GetPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->GetCellRect(CColourPopup::kDefaultBox).isEmpty());
        EXPECT_FALSE(popup->GetCellRect(CColourPopup::kCustomBox).isEmpty());
        // The test expects cell 16 of the grid to give pure red (255, 0, 0).
        const QPoint red = popup->GetCellRect(16).center();
        QTest::mouseMove(popup, red);
        EXPECT_EQ(popup->GetHotIndex(), 16);
        SaveArtifact(*popup, "options_color_popup");
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, red);
        QApplication::processEvents();
        EXPECT_EQ(chat->GetColour(), RGB(255, 0, 0));
        EXPECT_EQ(page->GetColor(CColorPage::chatText), RGB(255, 0, 0));
        SaveArtifact(sheet, "options_color_pickers");
        QTest::mouseClick(GetDlgItem(&sheet, IDOK), Qt::LeftButton);
    }));
    // Only the picked colour changes; ChatBackground keeps its preset value.
    EXPECT_EQ(ReadSetting("Color", "ChatFont"), "255 0 0");
    EXPECT_EQ(ReadSetting("Color", "ChatBackground"), "0 0 139");
}
