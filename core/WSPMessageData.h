#pragma once

#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/base/Types.h"

// One pop-up message: the one being composed in the send window, or one that
// was received and is kept in the received list. Its texts are the values that
// travel in the message header; the body travels after the header.
class CWSPMessageData : public CObject
{
public:
    // The record's file state (GetState): the values are kept in this order.
    enum FileState
    {
        kFilesPending = 0, // the message's files are still expected or arriving
        kFilesEnded = 1,   // the message's file transfer ended, completed or stopped
    };

    CWSPMessageData() = default;

    void SetTitle(const CString& title) { m_strTitle = title; }
    CString GetTitle() const { return m_strTitle; }
    void SetText(const CString& text) { m_strText = text; }
    CString GetText() const { return m_strText; }
    // SetPacketId sets what GetMessageId returns: the message's id.
    void SetPacketId(const CString& id) { m_strMessageId = id; }
    CString GetMessageId() const { return m_strMessageId; }
    void SetUserName(const CString& name) { m_strUserName = name; }
    CString GetUserName() const { return m_strUserName; }
    void SetComputerName(const CString& name) { m_strComputerName = name; }
    CString GetComputerName() const { return m_strComputerName; }
    // SetIp sets what GetSenderIP returns: the address the header names.
    void SetIp(const CString& ip) { m_strSenderIP = ip; }
    CString GetSenderIP() const { return m_strSenderIP; }
    // The address a received message came from, which may differ from the
    // address its header names (GetSenderIP, what the user sees); empty when
    // not known.
    void SetSourceIP(const CString& ip) { m_strSourceIP = ip; }
    CString GetSourceIP() const { return m_strSourceIP; }

    void SetTB(const CString& color) { m_strTitleBackground = color; }
    CString GetTB() const { return m_strTitleBackground; }
    void SetTF(const CString& color) { m_strTitleText = color; }
    CString GetTF() const { return m_strTitleText; }
    void SetXB(const CString& color) { m_strBodyBackground = color; }
    CString GetXB() const { return m_strBodyBackground; }
    void SetXF(const CString& color) { m_strBodyText = color; }
    CString GetXF() const { return m_strBodyText; }

    void SetTime(const CString& time) { m_strTime = time; }
    CString GetTime() const { return m_strTime; }
    void SetHeader(const CString& header) { m_strHeader = header; }
    CString GetHeader() const { return m_strHeader; }

    // Any password, the empty one included, locks the message until the right
    // one is typed.
    void SetPassword(const CString& password)
    {
        m_strPassword = password;
        m_bLocked = TRUE;
    }
    CString GetPassword() const { return m_strPassword; }
    BOOL IsLocked() const { return m_bLocked; }
    void ClearLocked() { m_bLocked = FALSE; }

    void SetHasFiles(BOOL hasFiles) { m_bHasFiles = hasFiles; }
    BOOL HasFiles() const { return m_bHasFiles; }
    // SetState/GetState: the file state, kFilesPending or kFilesEnded.
    void SetState(int state) { m_nState = state; }
    int GetState() const { return m_nState; }
    // SetIndex/GetIndex: the number of files that arrived with the message.
    void SetIndex(int index) { m_nIndex = index; }
    int GetIndex() const { return m_nIndex; }

    // The message id is also how the messenger finds the reception of the
    // message's files, while it runs.
    const CStringList& GetFileNames() const { return m_listFileNames; }
    // The folder the message's files were stored in; empty until its
    // reception ended. Their names are bare names inside it.
    void SetFileFolder(const CString& folder) { m_strFileFolder = folder; }
    CString GetFileFolder() const { return m_strFileFolder; }

    // Empties title, text, header and computer name; everything else stays.
    void ClearTexts();
    // Appends every name of the list after the names already there; returns
    // the number of names in the list.
    int CopyFileNames(const CStringList& list);

private:
    int m_nIndex = 0;
    BOOL m_bLocked = FALSE;
    BOOL m_bHasFiles = FALSE;
    int m_nState = 0;
    CString m_strMessageId;
    CString m_strTitle;
    CString m_strText;
    CString m_strUserName;
    CString m_strComputerName;
    CString m_strSenderIP;
    CString m_strSourceIP;
    CString m_strTitleBackground;
    CString m_strTitleText;
    CString m_strBodyBackground;
    CString m_strBodyText;
    CString m_strPassword;
    CString m_strHeader;
    CStringList m_listFileNames{10};
    CString m_strFileFolder;
    CString m_strTime;
};
