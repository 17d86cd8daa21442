#pragma once

#include "platform/base/MessageTarget.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/net/NetTcpClient.h"
#include "platform/net/NetTcpClientEvents.h"
#include "transfercore/FileStreamReader.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The receiving end of one accepted file offer: connects to the sender's
// port 7751, reads the stream and writes each file under its bare name into
// the download folder, never over a file that is there: a taken name is
// stored as "name (2).ext", "name (3).ext" and so on. A name that is not a
// bare file name, or a stream announced larger than the folder's free space,
// ends the reception without anything being written. The first header
// announces the stream (the number of files and their total size, which every
// header of a transfer repeats): a file beyond that count, or bytes beyond that
// total, end the reception before they are written.
//
// The owner gets the messages of TransferMessages.h, posted from the network
// thread, each with the offer's message id: WM_FILE_RECEIVE_CONNECTED once,
// then WM_FILE_RECEIVE_PROGRESS, and at the end either
// WM_FILE_RECEIVE_COMPLETE or WM_FILE_RECEIVE_FAILED (never after
// StopReceiving). A reception that gets no byte for the idle time-out once
// connected fails, so a sender that holds the stream open without sending
// cannot keep the connection and its file open for ever. A reception that
// fails, or is destroyed unfinished, removes the file it was writing unless
// every announced byte of it arrived; StopReceiving keeps what arrived.
class CFTPClient : private CNetTcpClientEvents, private CFileStreamReader::Handler
{
public:
    CFTPClient(CMessageTarget* owner, const CString& messageId);
    ~CFTPClient() override;
    CFTPClient(const CFTPClient&) = delete;
    CFTPClient& operator=(const CFTPClient&) = delete;

    // Connects to the sender in the background, at most the time-out long,
    // from localHost when given (else $TANDEMWISP_ADDRESS, else the system's
    // choice), and receives into downloadFolder. Call once.
    void Connect(const CString& senderAddress, const CString& downloadFolder, const CString& localHost = {});
    // Before Connect: how long connecting may take (10 seconds unless set).
    void SetConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    // Before Connect: how long the connected reception waits for the next
    // byte before it fails (kIdleTimeout unless set).
    void SetIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }

    static constexpr std::chrono::seconds kIdleTimeout{60};
    // The most files one reception takes: each is a file in the download
    // folder and a row of the received message's list, and an empty one
    // costs its sender a few bytes, so a stream announcing more is refused
    // before anything is written.
    static constexpr int kMaxFiles = 10000;

    // Ends the reception: the file being written is closed (what has arrived
    // stays on disk) and nothing more is counted, written or reported.
    void StopReceiving();

    const CString& GetMessageId() const { return m_messageId; }
    CString GetFileName() const;       // the file being received, or the last one, as stored
    int GetFilesBegun() const;         // files whose header arrived
    int GetFileCount() const;          // files the sender announced
    std::int64_t GetTotalSize() const; // bytes of all files, as announced
    std::int64_t GetBytesReceived() const;
    std::int64_t GetCurrentFileSize() const;
    std::int64_t GetCurrentFileReceived() const; // bytes of the current file so far
    CStringList GetNameList() const;             // names of the files begun, as stored
    CString GetFolder() const;                   // the folder they are stored in
    bool IsDone() const;                         // "<{[TT]}>" arrived

private:
    int OnData(const char* data, std::size_t length) override;
    int OnDisconnected(int statusCode, const char* description) override;
    int OnError(int code, const char* description) override;

    bool OnFileBegin(const CFileHeader& header) override;
    bool OnFileData(const char* data, std::size_t length) override;
    bool OnFileEnd() override;
    void OnTransferEnd() override;

    // Under m_lock: ends the reception with the sentence for the user, once,
    // and drops the connection.
    void Fail(const CString& text);
    // Under m_lock: the same without dropping the connection; true when it
    // ended the reception.
    bool EndWithFailure(const CString& text);
    // On the connector thread once connected: fails the reception when no
    // byte comes for the idle time-out, until it ends or is stopped.
    void WatchForIdle();
    // Under m_lock: removes the file being written when fewer bytes than
    // announced reached it, and leaves it off the name list: a file cut
    // short by a failure must never pass for the whole file.
    void DropUnfinishedFile();
    void CloseFile();    // under m_lock
    void PostProgress(); // under m_lock

    CMessageTarget* const m_owner;
    const CString m_messageId;
    int m_connectTimeout = 10;
    std::chrono::milliseconds m_idleTimeout = kIdleTimeout;
    CNetTcpClient m_net;
    std::thread m_connector;

    mutable std::mutex m_lock;
    std::condition_variable m_wake; // the idle watch: the reception ended or the receiver goes
    bool m_closing = false;         // the destructor runs
    std::chrono::steady_clock::time_point m_lastData;
    CFileStreamReader m_reader{*this};
    CString m_folder;
    CString m_fileName;
    CStringList m_names;
    int m_fd = -1;
    bool m_stopped = false;
    bool m_ended = false; // completed or failed: nothing more is reported
    int m_filesBegun = 0;
    int m_fileCount = 0;
    std::int64_t m_totalSize = 0;
    std::int64_t m_received = 0;
    std::int64_t m_fileSize = 0;
    std::int64_t m_fileReceived = 0;
    std::chrono::steady_clock::time_point m_lastProgress;
    CString m_failure;
};
