#pragma once

#include "platform/base/MessageBox.h"

#include <vector>

// Records the message boxes shown while it lives, answering each with `answer`.
class MessageBoxCapture
{
public:
    explicit MessageBoxCapture(int answer = IDOK)
    {
        m_previous = SetMessageBoxHandler([this, answer](const CString& text, UINT) {
            texts.push_back(text);
            return answer;
        });
    }
    ~MessageBoxCapture() { SetMessageBoxHandler(m_previous); }
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    std::vector<CString> texts;

private:
    MessageBoxHandler m_previous;
};
