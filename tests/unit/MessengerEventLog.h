/*
 * Records the messenger's events as text lines and builds pop-up packets for tests. CEventLog
 * overrides the listener callbacks, each adding one fixed word followed by whatever name, address,
 * row or text that event carries. Add appends the line and Take hands the whole batch over. Packet
 * does not touch the log; it only assembles a string.
 */
#pragma once

// What the messenger's tests share: a listener that writes each event the
// messenger tells as one line, and the pop-up packet of a peer at 127.0.0.171.

#include "messenger/FileProgress.h"
#include "messenger/MessengerEvents.h"
#include "platform/base/String.h"

#include <string>
#include <utility>
#include <vector>

// The events, one line each.
class CEventLog : public CMessengerEvents
{
public:
    void OnMessageReceived(bool fromNetwork) override { Add(fromNetwork ? "received network" : "received"); }
    void OnReceivedListFull() override { Add("full"); }
    void OnReceipt(const CString& name) override { Add("receipt " + name); }
    void OnComputerNotReached(const CString& computer) override { Add("not reached " + computer); }
    void OnRecipientRefused(const CString& recipient) override { Add("cannot exist " + recipient); }
    void OnTooLongForMailslot() override { Add("too long for a mailslot"); }
    void OnChatRequested(const CString& name, const CString& address) override
    {
        Add("requested " + name + " " + address);
    }
    void OnChatAccepted(const CString& name, const CString& address) override
    {
        Add("accepted " + name + " " + address);
    }
    void OnChatBusy(const CString& name, const CString& address) override
    {
        Add("busy " + name + " " + address);
    }
    void OnChatRejected(const CString& name, const CString& address) override
    {
        Add("rejected " + name + " " + address);
    }
    void OnChatCancelled(const CString& address) override { Add("cancelled " + address); }
    void OnFileReceiverAnswered(const CString& name, const CString& address) override
    {
        Add("takes files " + name + " " + address);
    }
    void OnEmailError(const CString&) override { Add("mail error"); }
    void OnEmailEnd() override { Add("mail end"); }
    // The boolean is dropped, so a line records only the row, as in "send closed 0".
    void OnFileSendClosed(int row, bool) override { Add(StringFormat("send closed %d", row)); }
    void OnFileOfferRefused(const CString& address) override { Add("refused " + address); }
    void OnFileProgress(const CFileProgress&) override { Add("progress"); }
    void OnFilesEnded(const CString&) override { Add("ended"); }
    void OnFileReceptionFailed(const CString&, const CString& text) override { Add("failed " + text); }
    void OnFileSendComplete(int row) override { Add(StringFormat("send complete %d", row)); }
    void OnChatEnded(const CString& name, const CString& address) override
    {
        Add("ended " + name + " " + address);
    }

    // Colour and the int argument are ignored; only the text reaches the line.
    void OnChatLine(const CString& text, COLORREF, int) override { Add("chat " + text); }
    void OnChatLinesDropped(const CString&) override { Add("chat lines dropped"); }

    // std::exchange returns the collected lines and leaves the member empty, so each call sees
    // only events since the previous one, and an empty vector when none came.
    std::vector<std::string> Take() { return std::exchange(m_lines, {}); }

private:
    // Lines are kept as std::string so tests can compare them with plain literals.
    void Add(const CString& line) { m_lines.push_back(line); }
    std::vector<std::string> m_lines;
};

// A pop-up from the peer at 127.0.0.171 with the header flags given.
inline CString Packet(const CString& flags, const CString& title = "Hi")
{
    // Flags sit just before "IP:", so callers end them with a space, as in "CF: 0 ". TL carries
    // the title's length: the default "Hi" gives "TL: 2 MT:Hi".
    return "[{<TI:101010 PI:127.0.0.171@101010 " + flags +
           "IP:127.0.0.171 CN:PEER US:Peer TL: " + StringFormat("%d", title.GetLength()) + " MT:" + title +
           " TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]body";
}
