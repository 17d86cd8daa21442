// A room host in a process of its own, so that a test can kill it without any
// goodbye: play_peer <address> <room> <name> <max players> <peer time-out ms>.
// Prints "ready" once the room is open, then serves it until killed.
#include "platform/play/PlaySession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    CPlaySettings settings;
    settings.localAddress = argv[1];
    settings.peerTimeout = std::chrono::milliseconds(std::atoi(argv[5]));
    CPlaySession session(settings);
    if (!session.Start() ||
        session.Host(argv[2], argv[3], static_cast<DWORD>(std::atoi(argv[4]))) != PlayResult::Ok)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
