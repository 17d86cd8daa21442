#pragma once

// UDP ports of our own, apart from the program's fixed ports (TCP 7751,
// UDP 7871-7872 and 7891-7894). A mailslot write travels as one datagram to
// kMailslotPort; copies find each other by name on kNameServicePort.
inline constexpr unsigned short kMailslotPort = 7885;
inline constexpr unsigned short kNameServicePort = 7886;
