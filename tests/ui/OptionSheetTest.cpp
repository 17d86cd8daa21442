#include "ModalDriver.h"

#include "app/OptionSheet.h"
#include "app/PersonalInfoPage.h"
#include "app/WspSettings.h"
#include "controls/XPageSheet.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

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
