#pragma once

#include "app/MailBoxPage.h"

// The message box's "Received message" page: the messages the user stored
// from the received-message window, listed by sender.
class CReceivedPage : public CMailBoxPage
{
    Q_OBJECT

public:
    static constexpr int IDC_LIST = 125;
    static constexpr int IDC_TEXT = 127;
    static constexpr int IDC_DELETE = 134;

    explicit CReceivedPage(QWidget* sheet = nullptr);
};
