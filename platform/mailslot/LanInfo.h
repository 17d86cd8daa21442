#pragma once

#include "platform/base/StringList.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class CNameService;
struct CLanPeer;

// The workgroups of the local network and the computers in each, as the
// copies that answer the name service report them. Each call asks the
// network afresh and waits for the answers, so it blocks its caller for the
// wait given at construction; only copies that answered that very call are
// listed, never ones remembered from before that may have gone since.
class CLanInfo
{
public:
    static constexpr std::chrono::milliseconds kDefaultWait{1000};

    // The copy's own name service (the one shared by the program) by default.
    explicit CLanInfo(std::shared_ptr<CNameService> service = {},
                      std::chrono::milliseconds wait = kDefaultWait);
    ~CLanInfo();

    // Appends the names of the workgroups, each once (names match without
    // case; of two spellings, the one first by bytes), sorted without case.
    void GetDomainList(CStringList& list);
    // Empties the list and appends the computer names of one workgroup
    // (matched without case), sorted without case.
    void GetComputerList(const CString& workgroup, CStringList& list);

    // Ends the wait of a call under way on another thread at once, and every
    // later call's too: they list nothing. Any thread.
    void Cancel();

private:
    // The copies that answered a query sent now, after the wait.
    std::vector<CLanPeer> Answering();

    std::shared_ptr<CNameService> m_service;
    std::chrono::milliseconds m_wait;
    std::mutex m_lock;
    std::condition_variable m_cancelled;
    bool m_bCancelled = false;
};
