/*
 * Translates between the component's fixed error numbers and readable text. NetErrorCode maps an
 * asio error_code onto the codes of NetError.h, first by category and then by value. NetErrorText
 * gives the English sentence for such a code. An OS errno that has no named code passes through as
 * kNetErrSystemBase plus errno, and NetErrorText turns it back into the system's own message.
 */
#include "platform/net/NetError.h"

#include "platform/net/NetService.h"

#include <cerrno>
#include <cstring>
#include <system_error>

CString NetErrorText(int code)
{
    switch (code) {
    case 0:
        return "No error";
    case kNetErrAccessDenied:
        return "Permission denied";
    case kNetErrInvalidArgument:
        return "Invalid argument";
    case kNetErrWouldBlock:
        return "The output queue is full; try again";
    case kNetErrNotActive:
        return "The object is not active";
    case kNetErrNoDestination:
        return "No remote host or remote port set";
    case kNetErrMessageTooLong:
        return "Message too long for one datagram";
    case kNetErrAddressInUse:
        return "Address already in use";
    case kNetErrAddressNotAvailable:
        return "Cannot assign requested address";
    case kNetErrNetworkDown:
        return "Network is down";
    case kNetErrNetworkUnreachable:
        return "Network is unreachable";
    case kNetErrConnectionAborted:
        return "Software caused connection abort";
    case kNetErrConnectionReset:
        return "Connection reset by peer";
    case kNetErrNoBuffers:
        return "No buffer space available";
    case kNetErrAlreadyConnected:
        return "Already connected";
    case kNetErrNotConnected:
        return "Not connected";
    case kNetErrTimedOut:
        return "Connection timed out";
    case kNetErrConnectionRefused:
        return "Connection refused";
    case kNetErrHostUnreachable:
        return "No route to host";
    case kNetErrHostNotFound:
        return "Host not found";
    case kNetErrTryAgain:
        return "Host not found, or the name server did not answer; try again";
    case kNetErrNoAddress:
        return "The name has no IPv4 address";
    default:
        break;
    }
    // Only codes strictly above the base count as OS errors. For example, 20028 reads as the
    // system's message for errno 28, while 20000 itself, a negative number or an unknown one such
    // as 12345 falls through to "Network error 12345".
    if (code > kNetErrSystemBase)
        return std::system_category().message(code - kNetErrSystemBase);
    return StringFormat("Network error %d", code);
}

int NetErrorCode(const asio::error_code& error)
{
    // A cleared error_code means success in any category and always gives 0.
    if (!error)
        return 0;
    // Resolver failures come in their own categories. A netdb value without its own case still
    // reads as host not found, so every lookup failure stays a resolver code.
    if (error.category() == asio::error::get_netdb_category()) {
        switch (error.value()) {
        case asio::error::host_not_found:
            return kNetErrHostNotFound;
        case asio::error::host_not_found_try_again:
            return kNetErrTryAgain;
        case asio::error::no_data:
            return kNetErrNoAddress;
        default:
            return kNetErrHostNotFound;
        }
    }
    if (error.category() == asio::error::get_addrinfo_category())
        return kNetErrHostNotFound;
    // The errno switch below is kept to the system category, because other categories reuse the
    // same small numbers and would be misread as errno values. Every such error is reported as
    // kNetErrInvalidArgument.
    if (error.category() != asio::system_category())
        return kNetErrInvalidArgument;
    switch (error.value()) {
    case EACCES:
    case EPERM:
        return kNetErrAccessDenied;
    case EINVAL:
        return kNetErrInvalidArgument;
    case EAGAIN:
        return kNetErrWouldBlock;
    case EBADF:
    case ENOTSOCK:
        return kNetErrNotActive;
    case EDESTADDRREQ:
        return kNetErrNoDestination;
    case EMSGSIZE:
        return kNetErrMessageTooLong;
    case EADDRINUSE:
        return kNetErrAddressInUse;
    case EADDRNOTAVAIL:
        return kNetErrAddressNotAvailable;
    case ENETDOWN:
        return kNetErrNetworkDown;
    case ENETUNREACH:
        return kNetErrNetworkUnreachable;
    case ECONNABORTED:
        return kNetErrConnectionAborted;
    // A write to a connection the peer has reset fails with EPIPE, a read with
    // ECONNRESET: both are a reset connection to the caller.
    case ECONNRESET:
    case EPIPE:
        return kNetErrConnectionReset;
    case ENOBUFS:
    case ENOMEM:
        return kNetErrNoBuffers;
    case EISCONN:
        return kNetErrAlreadyConnected;
    case ENOTCONN:
        return kNetErrNotConnected;
    case ETIMEDOUT:
        return kNetErrTimedOut;
    case ECONNREFUSED:
        return kNetErrConnectionRefused;
    case EHOSTUNREACH:
        return kNetErrHostUnreachable;
    default:
        // An errno without a named code keeps its value above the base, so 28 becomes 20028.
        // NetErrorText can still describe it from that number.
        return kNetErrSystemBase + error.value();
    }
}
