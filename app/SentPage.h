#pragma once

#include "app/MailBoxPage.h"

// The message box's "Sent message" page: a copy of every message sent,
// listed by recipient.
class CSentPage : public CMailBoxPage
{
    Q_OBJECT

public:
    static constexpr int IDC_LIST = 142;
    static constexpr int IDC_TEXT = 143;
    static constexpr int IDC_DELETE = 144;

    explicit CSentPage(QWidget* sheet = nullptr);
};
