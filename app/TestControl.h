#pragma once

#include "platform/base/String.h"

#include <QObject>

#include <deque>

class CWspDlg;
class QSocketNotifier;

// Test-only remote control of a running copy, for the end-to-end tests and
// the benchmarks, built only with the test hooks (TW_TEST_HOOKS); it exists
// only when TANDEMWISP_TEST_CONTROL names a FIFO of this user that no one else
// may open.
// The test writes one command per line into the FIFO; the copy answers on
// standard output with lines beginning "tandemwisp: ". Commands:
//
//   title TEXT, body TEXT, recipient TEXT   fill the send window ("\n" is a new line)
//   network NAME,NAME...                    computers picked by browsing the network
//   private PASSWORD, private               lock the next message, or unlock it
//   mode N, autoreply TITLE|TEXT            receive mode (1-4) and auto-reply message
//   send                                    click the stamp
//   click ID, pick COMMAND                  click a button of the send window; choose an
//                                           item of the menu it opened
//   return                                  press Return in the recipient field
//   modal TEXT, modal-row N, modal-ok, modal-cancel
//                                           fill, pick in, confirm or cancel the dialog shown
//   modal-expand NAME, modal-check NAME     open a workgroup of the network window; select an
//                                           item of the dialog's tree and toggle its check
//   reveal, store                           the received window's password and Store; a
//                                           stored message prints "stored TITLE"
//   book-add NAME                           read the address book, add a person NAME and make
//                                           it a member of the group "Added", save the book;
//                                           prints "book added NAME" (or "book failed NAME")
//   options TEXT                            set the company name to TEXT and the e-mail
//                                           address to TEXT@example.org, save the settings;
//                                           prints "options saved TEXT" (or "options failed")
//   delete-all                              the received window's Delete until no message is
//                                           left, then print "deleted N"
//   dump                                    print the state between "dump begin" and "dump end"
//                                           (the received messages, the automatic answers held
//                                           back, the received window and its file area, the
//                                           confirm list, the file offer and the progress of a
//                                           file send, the room list (open, its rows and
//                                           players), the chat room with its members and lines,
//                                           the recipient box, the dialog shown and its tree)
//   count                                   print "count N", the number of messages received
//   attach PATH                             attach a file to the next message
//   click-probe ID                          post a mouse click on the title field into the
//                                           event loop; "event click ID NS" once it is handled
//   flood-stats                             print "flood-stats received=R kept=K dropped=D
//                                           told=T unhandled=U": pop-up texts received, messages
//                                           in the received list, those dropped beyond its bound,
//                                           whether the user was told of the drops, and the
//                                           datagrams dropped before they were handled
//   busy MS                                 keep the window thread from its event loop for MS
//                                           milliseconds, then print "busy done"
//   files-stop                              stop the running file send, as a confirmed Cancel
//   chat-request NAME|IP                    ask IP for a private chat
//   chat-stop, chat-accept, chat-reject     the buttons of the outgoing and incoming request windows
//   chat-say TEXT, chat-close               type a line and Return in the private chat; its close button
//   (dump adds "chat busy=N", the request windows ("chatrequest out|in NAME|IP|TEXT"), the
//   private-chat window ("chatwindow NAME|IP|dropped=N") and each line of its transcript ("chatline"))
//   modal-click ID, modal-field ID TEXT, modal-ip ADDRESS
//                                           click a control of the dialog shown, fill one of its
//                                           edits, or its IP address control
//   multichat                               the multi-chat command (the network chooser, then
//                                           the room list)
//   room-select N, room-join, room-make     the room list: select row N, Join, Make
//   room-colour R G B, room-say TEXT, room-close
//                                           the chat-room window: the colour of the user's
//                                           lines, a line typed and sent with Enter, Close
//                                           (dump: "chatroom room=..", "member NAME" and each
//                                           transcript line as "roomline TEXT|R G B")
//
// Besides, "event send NS" as the stamp is clicked and "event confirm NS" as
// each receipt line lands, NS on the monotonic clock in nanoseconds.
//
// Each command runs from the event loop, so a command that opens a dialog
// leaves the following ones free to answer it.
class CTestControl : public QObject
{
    Q_OBJECT

public:
    // Starts the control of window when the variable is set; otherwise nothing.
    static void StartIfEnabled(CWspDlg* window);

private:
    CTestControl(CWspDlg* window, int fd);
    ~CTestControl() override;

    void OnReadable();
    // Runs one command line through the table of commands.
    void Run(const CString& line);

    CWspDlg* m_pWindow;
    int m_fd;
    QSocketNotifier* m_pNotifier = nullptr;
    CString m_partial;
};
