#pragma once

#include "messenger/FileProgress.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"

// One reception's connection to a sender's file server, as the messenger
// keeps it: made by the network (CMessengerNetwork::ReceiveFiles), connected
// and receiving on threads of its own, and posting its events under its
// reception's key. Deleting it stops it.
class CFileReceiver
{
public:
    virtual ~CFileReceiver() = default;

    // Where the reception stands now; the message id is left for the caller.
    virtual CFileProgress GetProgress() const = 0;
    // Stops receiving; what arrived is kept under the names given.
    virtual void StopReceiving() = 0;
    // The files begun, as stored, and the folder they are stored in.
    virtual CStringList GetNameList() const = 0;
    virtual CString GetFolder() const = 0;
};
