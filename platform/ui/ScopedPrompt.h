#pragma once

#include "platform/ui/Prompt.h"

// Installs a prompt for one scope, as tests do, and puts the previous one back.
class CScopedPrompt
{
public:
    explicit CScopedPrompt(CPrompt& prompt) : m_previous(SetPrompt(&prompt)) {}
    ~CScopedPrompt() { SetPrompt(m_previous); }
    CScopedPrompt(const CScopedPrompt&) = delete;
    CScopedPrompt& operator=(const CScopedPrompt&) = delete;

private:
    CPrompt* m_previous;
};
