#include "transports/MailSlot.h"

#include "core/ControlTag.h"
#include "core/UserMessages.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Network.h"
#include "platform/base/TextField.h"
#include "platform/mailslot/MailslotPorts.h"
#include "platform/mailslot/MailslotWriter.h"

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds kReadWait{200};
// The body carries T in two bytes, and one byte of name length.
constexpr std::size_t kMaxTextLength = 0xFFFF;
constexpr std::size_t kMaxNameLength = 0xFF;

} // namespace

CMailSlot::CMailSlot(CMessageTarget* owner, bool openSlot)
    : m_owner(owner), m_computerName(GetComputerName()), m_random(std::random_device{}()),
      m_lastQueued(Clock::now())
{
    if (openSlot && !CreateSlot()) {
        // Said once, and the program goes on: texts sent to this computer's
        // address still arrive, only those sent by its name do not.
        AfxMessageBox(
            StringFormat("Tandemwisp cannot receive messages sent to this computer by its name: UDP "
                         "port %u%s is in use. Messages sent to its address still arrive.",
                         static_cast<unsigned>(kMailslotPort),
                         HasFixedOwnAddress() ? (" of " + GetOwnIPAddress()).c_str() : ""),
            MB_OK | MB_ICONEXCLAMATION);
    }
    for (int i = 0; i < kDeliveryThreads; ++i)
        m_deliverers.emplace_back([this] { DeliveryLoop(); });
}

CMailSlot::~CMailSlot()
{
    // Closing the slot wakes a reader waiting for a datagram.
    m_stopReading = true;
    m_slot.Close();
    if (m_reader.joinable())
        m_reader.join();
    {
        std::lock_guard lock(m_deliveryLock);
        m_stopDelivering = true;
        m_giveUpAt = Clock::now() + kDeliveryGrace;
    }
    m_deliveryChanged.notify_all();
    for (std::thread& deliverer : m_deliverers)
        deliverer.join();
}

BOOL CMailSlot::CreateSlot()
{
    if (m_slot.IsOpen())
        return TRUE;
    if (!m_slot.Create())
        return FALSE;
    m_stopReading = false;
    m_reader = std::thread([this] { ReadLoop(); });
    return TRUE;
}

// Sending

std::uint8_t CMailSlot::TakeId()
{
    const Clock::time_point now = Clock::now();
    std::vector<std::uint8_t> free;
    std::uint8_t soonest = 0;
    for (int id = 1; id <= 0xFF; ++id) {
        if (id == m_lastId)
            continue;
        if (m_idFreeAt[id] <= now)
            free.push_back(static_cast<std::uint8_t>(id));
        else if (soonest == 0 ||
                 std::tie(m_idFreeAt[id], m_idUse[id]) < std::tie(m_idFreeAt[soonest], m_idUse[soonest]))
            soonest = static_cast<std::uint8_t>(id);
    }
    std::uint8_t id = soonest;
    if (!free.empty())
        id = free[std::uniform_int_distribution<std::size_t>(0, free.size() - 1)(m_random)];
    m_lastId = id;
    m_lastUse += 1;
    m_idUse[id] = m_lastUse;
    m_idFreeAt[id] = Clock::time_point::max();
    return id;
}

void CMailSlot::ReleaseId(std::uint8_t id, std::uint64_t use)
{
    std::lock_guard lock(m_sendLock);
    if (m_idUse[id] == use)
        m_idFreeAt[id] = Clock::now() + kIdReuseDelay;
}

int CMailSlot::BuildPackets(const CString& text)
{
    const std::uint8_t id = TakeId();

    const CString name = CutUtf8(m_computerName, kMaxNameLength);
    const CString body = CutUtf8(text, kMaxTextLength);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(3 + name.size() + body.size());
    bytes.push_back(static_cast<std::uint8_t>(name.size()));
    bytes.push_back(static_cast<std::uint8_t>(body.size() & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(body.size() >> 8));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), body.begin(), body.end());

    const std::size_t count = (bytes.size() + kChunkSize - 1) / kChunkSize;
    m_packets.clear();
    for (std::size_t index = 1; index <= count; ++index) {
        const std::size_t start = (index - 1) * kChunkSize;
        const std::size_t length = std::min<std::size_t>(kChunkSize, bytes.size() - start);
        std::vector<std::uint8_t> packet{id, static_cast<std::uint8_t>(count),
                                         static_cast<std::uint8_t>(index)};
        packet.insert(packet.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                      bytes.begin() + static_cast<std::ptrdiff_t>(start + length));
        m_packets.push_back(std::move(packet));
    }
    return static_cast<int>(count);
}

BOOL CMailSlot::SendTo(CString computer, const CString& text, Resolved resolved)
{
    computer.Trim();
    if (computer.IsEmpty())
        return FALSE;
    std::shared_ptr<Outgoing> message = Build(text);
    message->resolved = std::move(resolved);
    Enqueue({computer}, message);
    return TRUE;
}

BOOL CMailSlot::SendToList(CStringList* computers, const CString& text, Resolved resolved)
{
    std::vector<CString> names;
    while (computers && !computers->IsEmpty()) {
        CString computer = computers->RemoveHead();
        computer.Trim();
        if (!computer.IsEmpty())
            names.push_back(computer);
    }
    std::shared_ptr<Outgoing> message = Build(text);
    message->resolved = std::move(resolved);
    if (!names.empty())
        Enqueue(names, message);
    return TRUE;
}

std::shared_ptr<CMailSlot::Outgoing> CMailSlot::Build(const CString& text)
{
    auto message = std::make_shared<Outgoing>();
    std::lock_guard lock(m_sendLock);
    BuildPackets(text);
    message->packets = m_packets;
    message->id = m_lastId;
    message->use = m_lastUse;
    return message;
}

void CMailSlot::Enqueue(const std::vector<CString>& computers, const std::shared_ptr<Outgoing>& message)
{
    message->computersLeft = computers.size();
    {
        std::lock_guard lock(m_deliveryLock);
        for (const CString& computer : computers)
            m_deliveries.push_back({computer, message});
    }
    m_deliveryChanged.notify_all();
}

bool CMailSlot::WaitForDeliveries(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_deliveryLock);
    return m_deliveryChanged.wait_for(lock, timeout,
                                      [this] { return m_deliveries.empty() && m_deliveringTo.empty(); });
}

std::deque<CMailSlot::Delivery>::iterator CMailSlot::NextDelivery()
{
    return std::find_if(m_deliveries.begin(), m_deliveries.end(), [this](const Delivery& delivery) {
        return std::none_of(m_deliveringTo.begin(), m_deliveringTo.end(),
                            [&](const CString& busy) { return busy.CompareNoCase(delivery.computer) == 0; });
    });
}

void CMailSlot::DeliveryLoop()
{
    std::unique_lock lock(m_deliveryLock);
    for (;;) {
        auto next = m_deliveries.end();
        m_deliveryChanged.wait(lock, [&] {
            next = NextDelivery();
            return m_stopDelivering || next != m_deliveries.end();
        });
        if (next == m_deliveries.end() || Clock::now() >= m_giveUpAt)
            break;
        Delivery delivery = std::move(*next);
        m_deliveries.erase(next);
        m_deliveringTo.push_back(delivery.computer);
        // A lookup begun before closing ends within its own waits, which are
        // shorter than the grace; one begun while closing ends with the grace.
        const Clock::time_point deadline = m_giveUpAt;
        lock.unlock();
        bool reached = false;
        {
            CMailslotWriter writer;
            if (writer.Open(delivery.computer, kMailslotPort, deadline)) {
                reached = true;
                if (delivery.message->resolved)
                    delivery.message->resolved(writer.GetAddresses());
                for (const auto& packet : delivery.message->packets)
                    writer.Write(packet.data(), packet.size());
            }
        }
        lock.lock();
        // A name given up because the slot closes is not the name's fault.
        if (!reached && !m_stopDelivering && m_owner)
            m_owner->PostUserMessage(MakeUserMessage(WM_MAILSLOT_UNREACHED, delivery.computer));
        m_deliveringTo.erase(std::find(m_deliveringTo.begin(), m_deliveringTo.end(), delivery.computer));
        const bool last = --delivery.message->computersLeft == 0;
        m_deliveryChanged.notify_all();
        if (last) {
            lock.unlock();
            ReleaseId(delivery.message->id, delivery.message->use);
            lock.lock();
        }
    }
    m_deliveryChanged.notify_all();
}

// Receiving

void CMailSlot::ReadLoop()
{
    while (!m_stopReading) {
        if (auto datagram = m_slot.Read(kReadWait))
            OnPacket(datagram->data, datagram->senderAddress, datagram->senderPort, Clock::now());
        ExpireAssemblies(Clock::now());
    }
}

void CMailSlot::TakeDatagram(const CMailslotDatagram& datagram, Clock::time_point now)
{
    if (m_slot.IsOpen())
        return;
    OnPacket(datagram.data, datagram.senderAddress, datagram.senderPort, now);
    ExpireAssemblies(now);
}

void CMailSlot::OnPacket(const std::vector<std::uint8_t>& packet, const CString& sender, unsigned short port,
                         Clock::time_point now)
{
    // A packet carries at least one body byte and at most one chunk.
    if (packet.size() <= static_cast<std::size_t>(kHeaderSize) ||
        packet.size() > static_cast<std::size_t>(kPacketSize))
        return;
    const std::uint8_t id = packet[0];
    const std::uint8_t count = packet[1];
    const std::uint8_t index = packet[2];
    if (id == 0 || count == 0 || index == 0 || index > count)
        return;
    const std::uint8_t* chunk = packet.data() + kHeaderSize;
    const std::size_t chunkSize = packet.size() - kHeaderSize;
    if (index < count && chunkSize != static_cast<std::size_t>(kChunkSize))
        return;

    const AssemblyKey key{sender, port, id};
    auto found = m_assemblies.find(key);

    if (index == 1) {
        if (found != m_assemblies.end() && found->second.count == count &&
            std::equal(chunk, chunk + chunkSize, found->second.firstChunk.begin(),
                       found->second.firstChunk.end()))
            return; // the first packet again, while its message is still coming
        if (chunkSize < 3)
            return;
        const std::size_t nameLength = chunk[0];
        const std::size_t textLength = chunk[1] | (static_cast<std::size_t>(chunk[2]) << 8);
        const std::size_t bodySize = 3 + nameLength + textLength;
        if (3 + nameLength > chunkSize)
            return; // the name would run past the packet
        if ((bodySize + kChunkSize - 1) / kChunkSize != count)
            return; // the lengths disagree with the packet count
        if (count == 1 && chunkSize != bodySize)
            return;
        Assembly assembly;
        assembly.firstChunk.assign(chunk, chunk + chunkSize);
        assembly.count = count;
        assembly.nextIndex = 2;
        assembly.bodySize = bodySize;
        assembly.senderAddress = sender;
        assembly.textLength = textLength;
        assembly.name.assign(reinterpret_cast<const char*>(chunk + 3), nameLength);
        assembly.text.assign(reinterpret_cast<const char*>(chunk + 3 + nameLength),
                             chunkSize - 3 - nameLength);
        assembly.lastPacket = now;
        assembly.lastTaken = ++m_packetsTaken;
        if (found != m_assemblies.end()) {
            // Same sender and id but another first packet: the old message is over.
            GiveUp(id, found->second);
            m_assemblies.erase(found);
        }
        if (count == 1) {
            Complete(id, assembly);
            return;
        }
        if (!MakeRoomFor(sender, now))
            return; // every sender has its share in flight: this message is not taken
        m_assemblies.emplace(key, std::move(assembly));
        return;
    }

    if (found == m_assemblies.end() || found->second.count != count)
        return; // no message of this id is being put together
    Assembly& assembly = found->second;
    if (index < assembly.nextIndex)
        return; // a repeat of a packet already taken
    const std::size_t expected = index < count ? static_cast<std::size_t>(kChunkSize)
                                               : assembly.bodySize - std::size_t{kChunkSize} * (count - 1);
    if (chunkSize != expected)
        return;
    if (index > assembly.nextIndex) {
        // A packet went missing: queue what came before it and drop the rest.
        GiveUp(id, assembly);
        m_assemblies.erase(found);
        return;
    }
    assembly.text.append(reinterpret_cast<const char*>(chunk), chunkSize);
    assembly.nextIndex = static_cast<std::uint8_t>(index + 1);
    assembly.lastPacket = now;
    assembly.lastTaken = ++m_packetsTaken;
    if (index == count) {
        Complete(id, assembly);
        m_assemblies.erase(found);
    }
}

void CMailSlot::ExpireAssemblies(Clock::time_point now)
{
    for (auto it = m_assemblies.begin(); it != m_assemblies.end();) {
        if (now - it->second.lastPacket >= kReassemblyTimeout) {
            GiveUp(std::get<2>(it->first), it->second);
            it = m_assemblies.erase(it);
        } else {
            ++it;
        }
    }
}

bool CMailSlot::MakeRoomFor(const CString& sender, Clock::time_point now)
{
    // How many messages each sender address has in flight, and its oldest
    // (the one that waits longest for its next packet).
    struct Share
    {
        std::size_t count = 0;
        std::map<AssemblyKey, Assembly>::iterator oldest;
    };
    std::map<CString, Share> shares;
    for (auto it = m_assemblies.begin(); it != m_assemblies.end(); ++it) {
        Share& share = shares[it->second.senderAddress];
        if (share.count++ == 0 || it->second.lastTaken < share.oldest->second.lastTaken)
            share.oldest = it;
    }
    const auto ownShare = shares.find(sender);
    const std::size_t own = ownShare == shares.end() ? 0 : ownShare->second.count;
    auto evict = m_assemblies.end();
    if (own >= kMaxAssembliesPerSender) {
        // A sender over its share makes room among its own messages.
        evict = ownShare->second.oldest;
    } else if (m_assemblies.size() >= kMaxAssemblies) {
        // Room is taken from the sender with the most in flight, and only when
        // it holds more than this one and more than one: no sender loses a
        // message to one that holds as many already, and none its only one
        // while its packets keep coming, however many addresses a host makes
        // up. Between senders holding as many, the one whose message waits
        // longest gives way.
        const Share* most = nullptr;
        for (const auto& [address, share] : shares)
            if (!most || share.count > most->count ||
                (share.count == most->count &&
                 share.oldest->second.lastTaken < most->oldest->second.lastTaken))
                most = &share;
        if (most->count > std::max<std::size_t>(own, 1))
            evict = most->oldest;
        else if (own > 1) // its own oldest, for its newest
            evict = ownShare->second.oldest;
        else
            evict = Stalest(now);
        if (evict == m_assemblies.end())
            return false;
    }
    if (evict != m_assemblies.end()) {
        GiveUp(std::get<2>(evict->first), evict->second);
        m_assemblies.erase(evict);
    }
    return true;
}

std::map<CMailSlot::AssemblyKey, CMailSlot::Assembly>::iterator CMailSlot::Stalest(Clock::time_point now)
{
    // No sender holds more than the newcomer: first packets from made-up
    // addresses, one each, would otherwise keep every place (and every honest
    // message out) for as long as they are sent again within the time-out. A
    // message whose next packet is that late has most likely stopped: it is
    // given up as far as it came, marked, for one that goes on.
    auto stalest = m_assemblies.end();
    for (auto it = m_assemblies.begin(); it != m_assemblies.end(); ++it)
        if (stalest == m_assemblies.end() || it->second.lastPacket < stalest->second.lastPacket)
            stalest = it;
    if (stalest == m_assemblies.end() || now - stalest->second.lastPacket < kStallBeforeGivingWay)
        return m_assemblies.end();
    return stalest;
}

void CMailSlot::GiveUp(std::uint8_t id, Assembly assembly)
{
    // What came is shown, but never as if it were whole; a control tag cut
    // short is not acted on at all.
    const std::size_t got = std::min(assembly.text.size(), assembly.textLength);
    if (got >= assembly.textLength) {
        Complete(id, assembly);
        return;
    }
    assembly.text.resize(got);
    if (const std::size_t zero = assembly.text.find('\0'); zero != std::string::npos)
        assembly.text.resize(zero);
    if (ControlTag::IsTag(assembly.text))
        return;
    assembly.text += StringFormat(kIncompleteNote, got, assembly.textLength);
    assembly.textLength = assembly.text.size();
    Complete(id, assembly, false);
}

void CMailSlot::Complete(std::uint8_t id, const Assembly& assembly, bool whole)
{
    CString text = assembly.text.substr(0, assembly.textLength);
    // The text is read as a C string: it ends at its first zero byte.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);

    const bool repeat =
        m_havePrevious && id == m_previousId && assembly.name == m_previousName && text == m_previousText;
    m_havePrevious = true;
    m_previousId = id;
    m_previousName = assembly.name;
    m_previousText = text;
    if (repeat || (assembly.name == m_computerName && IsOwnIPAddress(assembly.senderAddress)))
        return;
    QueueMessage(text, assembly.senderAddress, whole);
}

void CMailSlot::QueueMessage(const CString& text, const CString& sourceAddress, bool whole)
{
    {
        std::lock_guard lock(m_queueLock);
        const Clock::time_point now = Clock::now();
        if (std::any_of(m_queue.begin(), m_queue.end(),
                        [&](const CReceivedText& waiting) { return waiting.text == text; })) {
            // The same text still waiting is queued again only after a while:
            // when the minutes part of the time since the last queuing is over 13.
            const auto minutes =
                std::chrono::duration_cast<std::chrono::minutes>(now - m_lastQueued).count() % 60;
            if (minutes <= 13)
                return;
        }
        if (m_queue.size() >= kMaxQueued)
            return;
        m_queue.push_back({text, sourceAddress, whole});
        m_lastQueued = now;
    }
    if (m_owner)
        m_owner->PostUserMessage(CUserMessage{WM_MAILSLOT_MESSAGE, 0, 0, nullptr});
}

CString CMailSlot::GetNextMessage(CString* sourceAddress, bool* whole)
{
    std::lock_guard lock(m_queueLock);
    if (m_queue.empty()) {
        if (sourceAddress)
            sourceAddress->Empty();
        if (whole)
            *whole = true;
        return kNoMessage;
    }
    CReceivedText next = std::move(m_queue.front());
    m_queue.pop_front();
    if (sourceAddress)
        *sourceAddress = std::move(next.sourceAddress);
    if (whole)
        *whole = next.whole;
    return std::move(next.text);
}
