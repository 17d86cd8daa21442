#pragma once

#include "messenger/FileProgress.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"

#include <map>
#include <memory>
#include <optional>

class CFTPClient;

// The receivers of offered files, one per received message, by its message
// id. A receiver posts its events (transfercore/TransferMessages.h) to the owner
// given here; the registry answers for its figures and ends it.
class CFileReceptions
{
public:
    explicit CFileReceptions(CMessageTarget& owner);
    ~CFileReceptions();
    CFileReceptions(const CFileReceptions&) = delete;
    CFileReceptions& operator=(const CFileReceptions&) = delete;

    bool Has(const CString& messageId) const;
    // How many receptions run now, in all and from one sender's address.
    int GetCount() const { return static_cast<int>(m_receivers.size()); }
    int GetCountFrom(const CString& senderAddress) const;
    // The address the reception of messageId receives from; empty when none runs.
    CString GetSender(const CString& messageId) const;
    // Connects a new receiver for messageId to the sender, receiving into folder.
    void Start(const CString& messageId, const CString& senderAddress, const CString& folder,
               const CString& ownIP);
    // The figures of a running reception; none when messageId has no receiver.
    std::optional<CFileProgress> GetProgress(const CString& messageId) const;

    // What a reception got before it ended.
    struct Ended
    {
        int filesBegun = 0;
        CStringList names; // the files begun, as stored
        CString folder;    // where they were stored
    };
    // Ends the reception of messageId (stopping it first when stop is set)
    // and deletes its receiver; none when it had no receiver.
    std::optional<Ended> End(const CString& messageId, bool stop);
    // Deletes the receiver of messageId, if any, without asking it anything.
    void Forget(const CString& messageId);
    void Clear();

private:
    CMessageTarget& m_owner;
    struct Reception
    {
        std::unique_ptr<CFTPClient> receiver;
        CString senderAddress;
    };
    std::map<CString, Reception> m_receivers;
};
