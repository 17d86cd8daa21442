#pragma once

#include "platform/base/String.h"

#include <cstdint>

// Where the reception of a received message's files stands: the figures the
// received window shows, read from the receiver at one moment.
struct CFileProgress
{
    CString messageId;
    CString fileName;           // the file being received, or the last one
    int filesBegun = 0;         // files whose header arrived
    int fileCount = 0;          // files the sender announced
    std::int64_t totalSize = 0; // bytes of all files, as announced
    std::int64_t bytesReceived = 0;
    std::int64_t currentFileSize = 0;
    std::int64_t currentFileReceived = 0;
    bool done = false; // every file arrived
};
