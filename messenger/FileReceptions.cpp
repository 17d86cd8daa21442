/*
 * Keeps the running file receptions in a map by key, each entry owning the receiver the network
 * made and the message fields that tell which received record it serves. Start makes a key from
 * the message id and a counter, asks the network for a receiver, charges the sender's start to the
 * gate and stamps the start time. End, Forget and Clear erase entries, which deletes their
 * receivers. Find and IsFor match a record and sender against an entry, so two copies of one
 * message share one reception. MayStartFrom, CoolDown, Start and FindYielding read the injected
 * clock, so a test sets it before calling them.
 */
#include "messenger/FileReceptions.h"

#include "core/WSPMessageData.h"
#include "messenger/MessengerNetwork.h"

#include <algorithm>

CFileReceptions::CFileReceptions(CMessengerNetwork& network) : m_network(network) {}

CFileReceptions::~CFileReceptions() = default;

bool CFileReceptions::HasMessageId(const CString& messageId) const
{
    return std::any_of(m_receivers.begin(), m_receivers.end(),
                       [&](const auto& entry) { return entry.second.messageId == messageId; });
}

// The map is ordered by key, so when several entries match, the smallest key is returned.
CString CFileReceptions::Find(const CWSPMessageData& record, const CString& sender) const
{
    for (const auto& [key, reception] : m_receivers)
        if (IsFor(key, record, sender))
            return key;
    return CString();
}

bool CFileReceptions::IsFor(const CString& key, const CWSPMessageData& record, const CString& sender) const
{
    const auto found = m_receivers.find(key);
    if (found == m_receivers.end())
        return false;
    const Reception& reception = found->second;
    return reception.messageId == record.GetMessageId() && reception.senderAddress == sender &&
           reception.time == record.GetTime() && reception.title == record.GetTitle() &&
           reception.text == record.GetText();
}

int CFileReceptions::GetCountFrom(const CString& senderAddress) const
{
    return static_cast<int>(std::count_if(m_receivers.begin(), m_receivers.end(), [&](const auto& entry) {
        return entry.second.senderAddress == senderAddress;
    }));
}

CString CFileReceptions::GetSender(const CString& key) const
{
    const auto found = m_receivers.find(key);
    return found == m_receivers.end() ? CString() : found->second.senderAddress;
}

CString CFileReceptions::GetMessageId(const CString& key) const
{
    const auto found = m_receivers.find(key);
    return found == m_receivers.end() ? CString() : found->second.messageId;
}

CString CFileReceptions::Start(const CWSPMessageData& record, const CString& senderAddress,
                               const CString& folder, const CString& ownIP)
{
    // The receiver reports under the key, which no other reception has.
    CString key =
        record.GetMessageId() + StringFormat("#%llu", static_cast<unsigned long long>(++m_nStarted));
    std::unique_ptr<CFileReceiver> receiver = m_network.ReceiveFiles(key, senderAddress, folder, ownIP);
    // An empty key tells the caller nothing started; the counter has still advanced, so that
    // number is never used.
    if (!receiver)
        return CString();
    const Clock::time_point now = m_now();
    // The gate is charged only once a receiver exists, so a closed network costs the sender no
    // start.
    m_gate.TakeStream(senderAddress, now);
    m_receivers[key] = Reception{std::move(receiver),
                                 senderAddress,
                                 record.GetMessageId(),
                                 record.GetTime(),
                                 record.GetTitle(),
                                 record.GetText(),
                                 now};
    return key;
}

bool CFileReceptions::MayStartFrom(const CString& address)
{
    return m_gate.MayStart(address, m_now());
}

void CFileReceptions::CoolDown(const CString& address)
{
    m_gate.CoolDown(address, m_now());
}

CString CFileReceptions::FindYielding() const
{
    const Clock::time_point now = m_now();
    CString found;
    std::int64_t fewest = 0;
    Clock::time_point oldest;
    for (const auto& [key, reception] : m_receivers) {
        // An entry younger than kPlaceLease is never a candidate, however little it brought.
        if (now - reception.started < kPlaceLease)
            continue;
        const std::int64_t bytes = reception.receiver->GetProgress().bytesReceived;
        // The empty found lets the first candidate seed fewest and oldest. With entries holding
        // 500 and 200 bytes, the 200 one wins; with both at 200, the earlier start wins.
        if (found.IsEmpty() || bytes < fewest || (bytes == fewest && reception.started < oldest)) {
            found = key;
            fewest = bytes;
            oldest = reception.started;
        }
    }
    return found;
}

std::optional<CFileProgress> CFileReceptions::GetProgress(const CString& key) const
{
    const auto found = m_receivers.find(key);
    if (found == m_receivers.end())
        return std::nullopt;
    CFileProgress progress = found->second.receiver->GetProgress();
    // The receiver leaves the id blank; the stored message id is filled in, not the key.
    progress.messageId = found->second.messageId;
    return progress;
}

std::optional<CFileReceptions::Ended> CFileReceptions::End(const CString& key, bool stop)
{
    const auto found = m_receivers.find(key);
    if (found == m_receivers.end())
        return std::nullopt;
    CFileReceiver& receiver = *found->second.receiver;
    if (stop)
        receiver.StopReceiving();
    // The figures are taken before the erase, because erasing destroys the receiver they come
    // from.
    Ended ended{receiver.GetProgress().filesBegun, receiver.GetNameList(), receiver.GetFolder()};
    m_receivers.erase(found);
    return ended;
}

void CFileReceptions::Forget(const CString& key)
{
    // Erasing a key that is absent changes nothing.
    m_receivers.erase(key);
}

void CFileReceptions::Clear()
{
    m_receivers.clear();
}
