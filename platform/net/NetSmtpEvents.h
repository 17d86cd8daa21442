#pragma once

#include <cstdint>

// The events of an SMTP mail sender object, called on the thread that sends
// (the one that called Send), one at a time; pointers are valid only during
// the call. Each is acknowledged unless overridden.
class CNetSmtpEvents
{
public:
    virtual ~CNetSmtpEvents() = default;

    // Bytes of the message sent so far.
    virtual int OnTransfer(std::int64_t /*bytesSent*/) { return 0; }
    // A reply line of the server: its code and the whole line.
    virtual int OnStatus(int /*code*/, const char* /*text*/) { return 1; }
    // The message has been handed to the server.
    virtual int OnEndTransfer() { return 1; }
};
