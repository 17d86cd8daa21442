#include "platform/base/MessageBox.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The prompt of every window test that does not install its own: a question
// the test did not script fails the test at once and gets the answer that
// changes nothing, instead of a real dialog that waits for a user until the
// test times out.
class UnscriptedPrompt : public CPrompt
{
public:
    int MessageBox(QWidget*, const CString& text, const CString&, UINT type) override
    {
        ADD_FAILURE() << "unscripted message box: " << text;
        return CautiousAnswer(type);
    }
    bool ChooseFiles(QWidget*, const CFileDialogRequest& request, CStringList&) override
    {
        ADD_FAILURE() << "unscripted file dialog: " << request.title << " " << request.filter;
        return false;
    }
    bool ChooseFolder(QWidget*, const CFolderRequest& request, CString&) override
    {
        ADD_FAILURE() << "unscripted folder dialog: " << request.title;
        return false;
    }
    bool ChooseColor(QWidget*, COLORREF, COLORREF&) override
    {
        ADD_FAILURE() << "unscripted colour dialog";
        return false;
    }
    bool ChoosePrinter(QWidget*, QPrinter&) override
    {
        ADD_FAILURE() << "unscripted print dialog";
        return false;
    }
};

} // namespace

// Shared main of the window tests: an offscreen application object, so any
// test can create widgets, post user messages and run the event loop.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    SetMessageBoxHandler([](const CString& text, UINT) {
        ADD_FAILURE() << "unexpected message box: " << text;
        return IDOK;
    });
    UnscriptedPrompt unscripted;
    SetPrompt(&unscripted);
    const int result = RUN_ALL_TESTS();
    SetPrompt(nullptr);
    return result;
}
