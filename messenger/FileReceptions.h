#pragma once

#include "messenger/FileProgress.h"
#include "messenger/FileReceiver.h"
#include "messenger/ReceptionGate.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class CMessengerNetwork;
class CWSPMessageData;

// The receivers of offered files, one per received message whose files are
// coming. A message id is only its sender's address and the time of day to
// the second, so one sender's messages can share it: a reception belongs to
// the message with that id from that sender that also has its time, title
// and text. Two records that agree in all of these are one message received
// twice, and share the reception.
//
// Each reception has a key of its own, which its receiver (made by the
// network given here) posts its events (transfercore/TransferMessages.h)
// with; the registry answers for its figures and ends it.
//
// It also keeps what decides who may start one (CReceptionGate: cool-downs
// and starts per address over time) and how long each has held its place,
// so that a newcomer can take the place of one that has held it past
// kPlaceLease and brought least.
class CFileReceptions
{
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // How long a reception keeps its place whoever else waits.
    static constexpr std::chrono::seconds kPlaceLease{90};

    explicit CFileReceptions(CMessengerNetwork& network);
    ~CFileReceptions();
    CFileReceptions(const CFileReceptions&) = delete;
    CFileReceptions& operator=(const CFileReceptions&) = delete;

    // Whether the reception of key runs.
    bool Has(const CString& key) const { return m_receivers.count(key) != 0; }
    // Whether any reception runs for messages of this id, from any sender.
    bool HasMessageId(const CString& messageId) const;
    // The key of the reception that record (its files offered by sender) belongs
    // to; empty when none runs for it. Only the record's fields are compared:
    // whether its files are still to come is the caller's to know.
    CString Find(const CWSPMessageData& record, const CString& sender) const;
    // Whether record (from sender) is of the message the reception of key is for.
    bool IsFor(const CString& key, const CWSPMessageData& record, const CString& sender) const;

    // How many receptions run now, in all and from one sender's address.
    int GetCount() const { return static_cast<int>(m_receivers.size()); }
    int GetCountFrom(const CString& senderAddress) const;
    // The address and the message id of the reception of key; empty when none runs.
    CString GetSender(const CString& key) const;
    CString GetMessageId(const CString& key) const;
    // For tests: where the time comes from (the steady clock unless set).
    void SetClock(Now now) { m_now = std::move(now); }
    // Whether a reception from address may start now: it is not cooling
    // down and has starts left (see CReceptionGate).
    bool MayStartFrom(const CString& address);
    // Address's reception was given up or refused: it cools down.
    void CoolDown(const CString& address);
    // The reception that has held its place for kPlaceLease or longer and
    // brought the fewest bytes (the oldest of those); empty when none has.
    CString FindYielding() const;

    // Connects a new receiver for the files of record to the sender,
    // receiving into folder, and returns the reception's key; empty when the
    // network makes no receiver (it is closed).
    CString Start(const CWSPMessageData& record, const CString& senderAddress, const CString& folder,
                  const CString& ownIP);
    // The figures of a running reception; none when key has no receiver.
    std::optional<CFileProgress> GetProgress(const CString& key) const;

    // What a reception got before it ended.
    struct Ended
    {
        int filesBegun = 0;
        CStringList names; // the files begun, as stored
        CString folder;    // where they were stored
    };
    // Ends the reception of key (stopping it first when stop is set) and
    // deletes its receiver; none when it had no receiver.
    std::optional<Ended> End(const CString& key, bool stop);
    // Deletes the receiver of key, if any, without asking it anything.
    void Forget(const CString& key);
    void Clear();

private:
    CMessengerNetwork& m_network;
    struct Reception
    {
        std::unique_ptr<CFileReceiver> receiver;
        CString senderAddress;
        // What tells the message apart from others of its id.
        CString messageId;
        CString time;
        CString title;
        CString text;
        Clock::time_point started;
    };
    std::map<CString, Reception> m_receivers;
    Now m_now = Clock::now;
    CReceptionGate m_gate;
    // Receptions started since the registry was made: the keys' numbers.
    std::uint64_t m_nStarted = 0;
};
