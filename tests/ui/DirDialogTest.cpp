#include "controls/DirDialog.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Takes only folders whose name ends in "ok".
class CPickyDirDialog : public CDirDialog
{
public:
    BOOL SelChanged(const CString& path, CString& status) override
    {
        if (path.Right(2) == "ok")
            return TRUE;
        status = "not this one";
        return FALSE;
    }
};

} // namespace

TEST(DirDialogTest, AFolderChosenThroughThePromptIsTakenAndAnythingElseLeavesThePath)
{
    TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory((dir.Path() + "/ok").c_str()));
    ASSERT_TRUE(std::filesystem::create_directory((dir.Path() + "/no").c_str()));
    CScriptedPrompt prompt;
    CScopedPrompt scope(prompt);

    CPickyDirDialog picker;
    picker.SetTitle("Select down folder");
    picker.SetSelDir(dir.Path() + "/ok/  ");
    prompt.AnswerFolder(dir.Path() + "/ok");
    EXPECT_TRUE(picker.DoBrowse(nullptr));
    EXPECT_EQ(picker.GetPath(), dir.Path() + "/ok");
    ASSERT_EQ(prompt.Questions().size(), 1u);
    EXPECT_EQ(prompt.Questions()[0].text, "Select down folder");

    const struct
    {
        const char* what;
        CString answer;
    } refused[] = {
        {"cancel", ""},
        {"no folder", dir.Path() + "/missing-ok"},
        {"refused by SelChanged", dir.Path() + "/no"},
    };
    for (const auto& c : refused) {
        prompt.AnswerFolder(c.answer);
        EXPECT_FALSE(picker.DoBrowse(nullptr)) << c.what;
        EXPECT_EQ(picker.GetPath(), dir.Path() + "/ok") << c.what;
    }
    EXPECT_EQ(picker.GetStatus(), "not this one");
}
