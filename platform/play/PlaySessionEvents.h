#pragma once

#include "platform/play/PlayTypes.h"

#include <string>

// What a session tells its owner. Called on the session's network thread, one
// call at a time and in the order things happened; an implementation hands the
// event on (posts it) and returns, and never calls back into the session's
// room operations (Host, Join, Leave) from here.
class CPlaySessionEvents
{
public:
    virtual ~CPlaySessionEvents() = default;
    // A member came in after this player (the members already there when this
    // player joined are in GetPlayers and are not announced).
    virtual void OnPlayerJoined(const CPlayPlayer& player) = 0;
    // A member said goodbye, or stopped answering and was given up.
    virtual void OnPlayerLeft(const CPlayPlayer& player) = 0;
    // A message from a member, exactly the bytes it sent.
    virtual void OnReceive(const CPlayPlayer& from, std::string data) = 0;
    // The host left and this player, holding the lowest id, is host now.
    virtual void OnBecameHost() = 0;
};
