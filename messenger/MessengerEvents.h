#pragma once

#include "platform/base/String.h"

// What the messenger tells the windows: one call per thing a window must show.
// A window derives from this, overrides the events it shows and registers with
// CMessenger::AddListener (and unregisters before it goes). Every event is
// called on the user-interface thread, from the messenger's handling of a
// message posted by a transport, after the messenger has decided and answered;
// a listener only shows. Events a listener does not override do nothing.
class CMessengerEvents
{
public:
    // Pop-up messages. A message was appended to the received list (the newest
    // is its last). fromNetwork: it came in a datagram or mailslot text, which
    // arrive in bursts, so the window may show the newest once the burst has
    // been worked through; otherwise it shows it at once.
    virtual void OnMessageReceived(bool fromNetwork) { (void)fromNetwork; }
    // The received list is full and a message was dropped; said once a run.
    virtual void OnReceivedListFull() {}
    // A recipient of the latest send confirmed it (its first receipt only);
    // name is what its receipt says.
    virtual void OnReceipt(const CString& name) { (void)name; }
    // Another control tag (code, what follows its ":", the address it came
    // from) that the messenger does not act on itself.
    virtual void OnControlTag(const CString& code, const CString& arguments, const CString& source)
    {
        (void)code;
        (void)arguments;
        (void)source;
    }

protected:
    ~CMessengerEvents() = default;
};
