#pragma once

#include "platform/base/String.h"
#include "platform/base/TextField.h"

// A recipient reached by IP address that was chosen outside the address book
// (a buddy): its name and its dotted address, fixed fields as sending reads them.
struct NETRECIPIENT
{
    char name[50] = {};
    char ip[16] = {};

    void SetName(const CString& text) { CopyToField(name, sizeof name, text); }
    void SetIP(const CString& text) { CopyToField(ip, sizeof ip, text); }
    CString GetName() const { return ReadField(name, sizeof name); }
    CString GetIP() const { return ReadField(ip, sizeof ip); }
};
