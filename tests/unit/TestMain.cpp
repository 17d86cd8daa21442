#include "platform/base/MessageBox.h"

#include <gtest/gtest.h>

// Shared main of the unit tests: no test may block on a message box, so an
// unexpected one fails the running test instead of waiting for an answer.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetMessageBoxHandler([](const CString& text, UINT) {
        ADD_FAILURE() << "unexpected message box: " << text;
        return IDOK;
    });
    return RUN_ALL_TESTS();
}
