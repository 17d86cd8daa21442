#pragma once

#include "core/ReceivedText.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/base/Types.h"
#include "platform/mailslot/MailslotServer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

// Pop-up texts by computer name, through mailslots.
//
// A text goes as a body {name length L (1 byte), text length T (2 bytes,
// little-endian), L bytes of this computer's name, T bytes of text} cut into
// chunks of 350 bytes; each chunk travels as one mailslot write behind a
// 3-byte header {message id (1-255, never the previous one), packet count N,
// packet index 1..N}. An id is not used again while a message with it may
// still be pending at a receiver: from when it is built until
// kIdReuseDelay after its packets were written. Only when all 255 are taken
// (that many messages within a few seconds) is the one that comes free
// soonest, or else was taken first, used again.
//
// Receiving needs no window: a reader thread of its own takes the slot's
// datagrams as they arrive, reassembles messages (kept apart by the sender's
// address and port and the message id; several senders at once,
// each message given up after kReassemblyTimeout without a new packet and
// then queued as far as it got, with a note that it is incomplete; room is
// taken from a sender with more under way than the newcomer, and never a
// sender's only message while its packets keep coming), drops repeats of the previous message and
// the messages this computer sent itself (this computer's name from one of its
// own addresses: another machine may well carry the same name), queues the
// texts, each with the address its packets came from, and posts
// WM_MAILSLOT_MESSAGE to the owner for each. Datagrams that break the layout
// are dropped without being read past their end.
//
// Sending never blocks the caller either: SendTo and SendToList build the
// packets at once and hand them, one delivery per name, to kDeliveryThreads
// delivery threads, which resolve each name (LAN name service, then the system
// resolver) and write the packets in order. A name that stands for no
// computer (or to which no socket opens) is told to the owner by posting
// WM_MAILSLOT_UNREACHED with the name. Deliveries to one name are made
// one after the other, in the order they were handed over. Closing gives what
// is still to be delivered kDeliveryGrace in all: a name not reached by then
// is dropped silently, and so is a lookup still running then.
class CMailSlot
{
public:
    static constexpr int kChunkSize = 350;
    static constexpr int kHeaderSize = 3;
    static constexpr int kPacketSize = kHeaderSize + kChunkSize;
    static constexpr std::size_t kMaxQueued = 1000;
    // Messages put together at once, in all and per sender address: a sender
    // over its share gives up its own oldest, never another's, and no
    // sender's only message gives way while its packets keep coming (see
    // MakeRoomFor).
    static constexpr std::size_t kMaxAssemblies = 64;
    static constexpr std::size_t kMaxAssembliesPerSender = 8;
    // A sender writes the packets of a message one right after the other: a
    // message that has waited this long for its next packet gives way to a
    // newcomer when every place is taken.
    static constexpr std::chrono::milliseconds kStallBeforeGivingWay{250};
    // Appended to a message given up before its last packet (bytes that came,
    // bytes announced).
    static constexpr const char* kIncompleteNote = "\r\n\r\n[Incomplete message: %zu of %zu bytes arrived.]";
    static constexpr std::chrono::milliseconds kReassemblyTimeout{2000};
    // A receiver gives a message up kReassemblyTimeout after its last packet;
    // the rest covers the way there and the reader's wait between polls.
    static constexpr std::chrono::milliseconds kIdReuseDelay{3000};
    static constexpr int kDeliveryThreads = 4;
    static constexpr std::chrono::milliseconds kDeliveryGrace{2000};
    static constexpr const char* kNoMessage = "<{[NONE]}>";

    // owner may be null: texts are then only queued. The slot is opened at
    // once unless openSlot is false (then only by CreateSlot).
    explicit CMailSlot(CMessageTarget* owner, bool openSlot = true);
    ~CMailSlot();
    CMailSlot(const CMailSlot&) = delete;
    CMailSlot& operator=(const CMailSlot&) = delete;

    // Opens this computer's slot and starts reading it. FALSE when the slot
    // cannot be opened; the program then receives nothing by mailslot but can
    // still send.
    BOOL CreateSlot();
    BOOL IsSlotOpen() const { return m_slot.IsOpen(); }

    // Told, on a delivery thread, the addresses a name was resolved to, just
    // before the text is written to them (never for a name not resolved).
    using Resolved = std::function<void(const std::vector<CString>& addresses)>;

    // Hands the text to the delivery thread for one computer (or workgroup).
    // FALSE only for an empty name; an unreachable computer is reported later
    // (WM_MAILSLOT_UNREACHED).
    BOOL SendTo(CString computer, const CString& text, Resolved resolved = {});
    // The same for every name of the list, which ends empty; returns TRUE.
    BOOL SendToList(CStringList* computers, const CString& text, Resolved resolved = {});
    // Waits until everything handed over has been written (or given up).
    bool WaitForDeliveries(std::chrono::milliseconds timeout);

    // The oldest queued text, or "<{[NONE]}>" when none is waiting. With
    // sourceAddress, also the address its packets came from (empty when none
    // is waiting); with whole, whether every packet of it arrived (false for
    // a message given up and marked as incomplete).
    CString GetNextMessage(CString* sourceAddress = nullptr, bool* whole = nullptr);

    // Lays out the text's packets (see above) with a new message id; returns
    // their count. GetPackets gives them as they go on the wire. For one
    // thread at a time; SendTo and SendToList may be called from any thread.
    int BuildPackets(const CString& text);
    const std::vector<std::vector<std::uint8_t>>& GetPackets() const { return m_packets; }

    const CString& ComputerName() const { return m_computerName; }

    // Takes one datagram as the reader thread takes it from the slot, for a
    // CMailSlot whose slot is not open (the reader thread alone touches the
    // messages being put together): tests and fuzzers feed bytes through it.
    // Ignored while the slot is open. now is when it came.
    void TakeDatagram(const CMailslotDatagram& datagram,
                      std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

private:
    using Clock = std::chrono::steady_clock;
    using Packets = std::vector<std::vector<std::uint8_t>>;

    // A message being put together from its packets.
    struct Assembly
    {
        std::vector<std::uint8_t> firstChunk; // tells a repeated first packet from a new message
        std::uint8_t count = 0;
        std::uint8_t nextIndex = 0;
        std::size_t bodySize = 0;
        std::size_t textLength = 0;
        CString senderAddress;
        CString name;
        CString text;
        Clock::time_point lastPacket;
        std::uint64_t lastTaken = 0; // when its latest packet came, in packets taken
    };
    // Sender address and port, and message id: every packet of one message
    // leaves the sender from the same socket.
    using AssemblyKey = std::tuple<CString, unsigned short, std::uint8_t>;

    // A message on its way to one or more computers.
    struct Outgoing
    {
        Packets packets;
        std::uint8_t id = 0;
        std::uint64_t use = 0;         // which taking of the id this is
        std::size_t computersLeft = 0; // guarded by m_deliveryLock
        Resolved resolved;
    };
    struct Delivery
    {
        CString computer;
        std::shared_ptr<Outgoing> message;
    };

    std::uint8_t TakeId();
    void ReleaseId(std::uint8_t id, std::uint64_t use);
    void ReadLoop();
    void OnPacket(const std::vector<std::uint8_t>& packet, const CString& sender, unsigned short port,
                  Clock::time_point now);
    void ExpireAssemblies(Clock::time_point now);
    // Frees a place for a new message from sender; false when the new one is
    // to be dropped instead.
    bool MakeRoomFor(const CString& sender, Clock::time_point now);
    // The message that has waited longest for its next packet, when that is
    // kStallBeforeGivingWay or more; end() otherwise.
    std::map<AssemblyKey, Assembly>::iterator Stalest(Clock::time_point now);
    // Queues a message that stopped short, marked as incomplete.
    void GiveUp(std::uint8_t id, Assembly assembly);
    void Complete(std::uint8_t id, const Assembly& assembly, bool whole = true);
    void QueueMessage(const CString& text, const CString& sourceAddress, bool whole);
    void DeliveryLoop();
    std::shared_ptr<Outgoing> Build(const CString& text);
    void Enqueue(const std::vector<CString>& computers, const std::shared_ptr<Outgoing>& message);
    // The first delivery to a name no other thread is delivering to.
    std::deque<Delivery>::iterator NextDelivery();

    CMessageTarget* const m_owner;
    const CString m_computerName;
    CMailslotServer m_slot;

    // Outgoing packets: built on the caller's thread, one sender at a time.
    std::mutex m_sendLock;
    std::uint8_t m_lastId = 0;
    std::uint64_t m_lastUse = 0;
    // Per id: when it may be used again (max while its message is on its
    // way) and which taking of an id it was last.
    std::array<Clock::time_point, 256> m_idFreeAt{};
    std::array<std::uint64_t, 256> m_idUse{};
    std::mt19937 m_random;
    Packets m_packets;

    // Incoming state: touched only by the reader thread.
    std::map<AssemblyKey, Assembly> m_assemblies;
    std::uint64_t m_packetsTaken = 0;
    bool m_havePrevious = false;
    std::uint8_t m_previousId = 0;
    CString m_previousName;
    CString m_previousText;

    // The queue of received texts, each with the address it came from.
    std::mutex m_queueLock;
    std::deque<CReceivedText> m_queue;
    Clock::time_point m_lastQueued;

    std::thread m_reader;
    std::atomic<bool> m_stopReading{false};

    std::mutex m_deliveryLock;
    std::condition_variable m_deliveryChanged;
    std::deque<Delivery> m_deliveries;
    std::vector<CString> m_deliveringTo; // the names being delivered to now
    bool m_stopDelivering = false;
    Clock::time_point m_giveUpAt = Clock::time_point::max();
    std::vector<std::thread> m_deliverers;
};
