#pragma once

#include "platform/net/NetUdpEvents.h"

// The event interface of a UDP port: OnDataIn (the datagram, its 16-bit
// length, and the sender's address and port; the receiving channels pass the
// address on with the text, the port they do not use),
// OnError (code, description) and OnReadyToSend. Every event returns an int.
// They run on the network component's I/O thread, never on the owner window's.
using CUdpPortEvents = CNetUdpEvents;
