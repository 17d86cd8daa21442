/*
 * Turns address text into asio IPv4 addresses for binding. A fixed own address overrides the given
 * host, empty means any address, and text that does not parse gives kNetErrAddressNotAvailable.
 */
#include "platform/base/Network.h"
#include "platform/net/NetError.h"
#include "platform/net/NetService.h"

bool NetParseAddress(const CString& text, asio::ip::address_v4& address)
{
    asio::error_code error;
    address = asio::ip::make_address_v4(text.c_str(), error);
    return !error;
}

int NetBindAddress(const CString& localHost, asio::ip::address_v4& address)
{
    const CString host = HasFixedOwnAddress() ? GetOwnIPAddress() : localHost;
    if (host.IsEmpty()) {
        address = asio::ip::address_v4::any();
        return 0;
    }
    return NetParseAddress(host, address) ? 0 : kNetErrAddressNotAvailable;
}
