#include "messenger/FileReceptions.h"

#include "transfercore/FTPClient.h"

#include <algorithm>

CFileReceptions::CFileReceptions(CMessageTarget& owner) : m_owner(owner) {}

CFileReceptions::~CFileReceptions() = default;

bool CFileReceptions::Has(const CString& messageId) const
{
    return m_receivers.count(messageId) != 0;
}

int CFileReceptions::GetCountFrom(const CString& senderAddress) const
{
    return static_cast<int>(std::count_if(m_receivers.begin(), m_receivers.end(), [&](const auto& entry) {
        return entry.second.senderAddress == senderAddress;
    }));
}

CString CFileReceptions::GetSender(const CString& messageId) const
{
    const auto found = m_receivers.find(messageId);
    return found == m_receivers.end() ? CString() : found->second.senderAddress;
}

void CFileReceptions::Start(const CString& messageId, const CString& senderAddress, const CString& folder,
                            const CString& ownIP)
{
    auto receiver = std::make_unique<CFTPClient>(&m_owner, messageId);
    receiver->Connect(senderAddress, folder, ownIP);
    m_receivers[messageId] = Reception{std::move(receiver), senderAddress};
}

std::optional<CFileProgress> CFileReceptions::GetProgress(const CString& messageId) const
{
    const auto found = m_receivers.find(messageId);
    if (found == m_receivers.end())
        return std::nullopt;
    const CFTPClient& receiver = *found->second.receiver;
    CFileProgress progress;
    progress.messageId = messageId;
    progress.fileName = receiver.GetFileName();
    progress.filesBegun = receiver.GetFilesBegun();
    progress.fileCount = receiver.GetFileCount();
    progress.totalSize = receiver.GetTotalSize();
    progress.bytesReceived = receiver.GetBytesReceived();
    progress.currentFileSize = receiver.GetCurrentFileSize();
    progress.currentFileReceived = receiver.GetCurrentFileReceived();
    progress.done = receiver.IsDone();
    return progress;
}

std::optional<CFileReceptions::Ended> CFileReceptions::End(const CString& messageId, bool stop)
{
    const auto found = m_receivers.find(messageId);
    if (found == m_receivers.end())
        return std::nullopt;
    CFTPClient& receiver = *found->second.receiver;
    if (stop)
        receiver.StopReceiving();
    Ended ended{receiver.GetFilesBegun(), receiver.GetNameList(), receiver.GetFolder()};
    m_receivers.erase(found);
    return ended;
}

void CFileReceptions::Forget(const CString& messageId)
{
    m_receivers.erase(messageId);
}

void CFileReceptions::Clear()
{
    m_receivers.clear();
}
