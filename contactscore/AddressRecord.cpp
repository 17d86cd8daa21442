/*
 * Gives ADDRPERSON and ADDRMEMBER their text accessors: each setter hands its fixed char array to
 * CopyToField and each getter reads it back with ReadField, so the records keep the files' byte
 * layout. GetSendAddress picks one stored address by sendKind.
 */
#include "contactscore/AddressRecord.h"

#include "platform/base/TextField.h"

void ADDRPERSON::SetName(const CString& text)
{
    CopyToField(name, text);
}

void ADDRPERSON::SetNickname(const CString& text)
{
    CopyToField(nickname, text);
}

void ADDRPERSON::SetEmail(const CString& text)
{
    CopyToField(email, text);
}

void ADDRPERSON::SetIP(const CString& text)
{
    CopyToField(ip, text);
}

void ADDRPERSON::SetComputer(const CString& text)
{
    CopyToField(computer, text);
}

CString ADDRPERSON::GetName() const
{
    return ReadField(name);
}

CString ADDRPERSON::GetNickname() const
{
    return ReadField(nickname);
}

CString ADDRPERSON::GetEmail() const
{
    return ReadField(email);
}

CString ADDRPERSON::GetIP() const
{
    return ReadField(ip);
}

CString ADDRPERSON::GetComputer() const
{
    return ReadField(computer);
}

CString ADDRPERSON::GetSendAddress() const
{
    // kSendByComputer, kSendByName and any unknown value read from a file all take the default
    // case, so sendKind 24 returns the computer name.
    switch (sendKind) {
    case kSendByIP:
        return GetIP();
    case kSendByEmail:
        return GetEmail();
    default:
        return GetComputer();
    }
}

void ADDRMEMBER::SetName(const CString& text)
{
    CopyToField(name, text);
}

CString ADDRMEMBER::GetName() const
{
    return ReadField(name);
}
