#pragma once

#include "platform/net/NetUdpEvents.h"

// The event interface of a UDP port: the component library's UDP events, in
// its slot order. OnDataIn (the datagram, its 16-bit length and two arguments
// the channels do not use: the sender's address and port), a second event with
// two arguments (OnError: code, description) and a third with none
// (OnReadyToSend). Every event returns an int. They run on the component's I/O
// thread, never on the owner window's.
using CUdpPortEvents = CNetUdpEvents;
