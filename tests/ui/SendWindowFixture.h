#pragma once

#include "app/WspDlg.h"
#include "tests/support/ProgramDirFixture.h"

// A send window that counts its sends.
class CTestWspDlg : public CWspDlg
{
public:
    void OnSend() override { ++m_sends; }
    using CWspDlg::GetTransition;
    int m_sends = 0;
};

// The program directory of a send window under test: the send window opens
// the program's fixed ports, so its test programs take the fixed-port lock.
class SendWindowFixture : public ProgramDirFixture
{
};
