#pragma once

#include "platform/net/NetUdpEvents.h"

// The event interface of a UDP port: OnDataIn (the datagram, its 16-bit
// length, and the sender's address and port, which the channels do not use),
// OnError (code, description) and OnReadyToSend. Every event returns an int.
// They run on the network component's I/O thread, never on the owner window's.
using CUdpPortEvents = CNetUdpEvents;
