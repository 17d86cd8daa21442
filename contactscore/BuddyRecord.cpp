/*
 * Reads and writes a buddy record's fixed-size name and IP fields through CopyToField and
 * ReadField, and compares records by their texts.
 */
#include "contactscore/BuddyRecord.h"

#include "platform/base/TextField.h"

BUDDYREC BUDDYREC::Make(const CString& name, const CString& ip, int inGroup)
{
    BUDDYREC record;
    // The record starts zeroed from its member initialisers, so the padding and reserved words are
    // 0 whatever the texts are.
    record.inGroup = inGroup;
    record.SetName(name);
    record.SetIP(ip);
    return record;
}

void BUDDYREC::SetName(const CString& text)
{
    CopyToField(name, text);
}

void BUDDYREC::SetIP(const CString& text)
{
    CopyToField(ip, text);
}

CString BUDDYREC::GetName() const
{
    return ReadField(name);
}

CString BUDDYREC::GetIP() const
{
    return ReadField(ip);
}

bool BUDDYREC::Matches(const CString& otherName, const CString& otherIP) const
{
    // Compares the texts read back from the fields. A name cut to fit the field therefore equals
    // only the cut text, not the longer text it came from.
    return GetName() == otherName && GetIP() == otherIP;
}
