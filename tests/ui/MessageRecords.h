#pragma once

#include "core/WSPMessageData.h"
#include "platform/base/String.h"
#include "platform/ui/ControlId.h"

#include <memory>

class QWidget;

// A received message as the tests of the received window describe it, and
// the record the network would have made of it.
struct Message
{
    CString title = "";
    CString text = "";
    CString user = "alice";
    CString computer = "ALICEPC";
    CString ip = "127.0.0.90";
    CString password = "";
    bool locked = false;
    CString time = "12/12 09:15:00";
    CString tb = "";
    CString tf = "";
    CString xb = "";
    CString xf = "";
};

inline std::unique_ptr<CWSPMessageData> MakeRecord(const Message& m)
{
    auto record = std::make_unique<CWSPMessageData>();
    record->SetTitle(m.title);
    record->SetText(m.text);
    record->SetUserName(m.user);
    record->SetComputerName(m.computer);
    record->SetIp(m.ip);
    record->SetTime(m.time);
    record->SetTB(m.tb);
    record->SetTF(m.tf);
    record->SetXB(m.xb);
    record->SetXF(m.xf);
    if (m.locked)
        record->SetPassword(m.password);
    return record;
}

inline CString Text(QWidget* parent, int id)
{
    return GetDlgItemText(parent, id);
}
