#include "platform/base/MessageBox.h"

#include <QApplication>
#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
