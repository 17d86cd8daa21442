#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

// The messages that the file sender, the file receivers and the e-mail sender
// post to their owner window, from their own threads. Rows are the places of
// the recipients in the address list of the offer (the rows of the progress
// window), found by the peer's address.

// File sender, wParam = row: kilobytes sent so far to that recipient
// (lParam), posted a few times a second and at the end of each file.
inline constexpr UINT WM_FILE_SEND_PROGRESS = WM_USER + 141;
// File sender, wParam = row: "<{[TT]}>" has gone out, every file arrived.
inline constexpr UINT WM_FILE_SEND_COMPLETE = WM_USER + 142;
// File receiver: every file has arrived. Payload: the message id (CString).
inline constexpr UINT WM_FILE_RECEIVE_COMPLETE = WM_USER + 143;
// File sender, wParam = row: the connection to that recipient is closed;
// lParam 1 when no other transfer runs any more, else 0. Once per recipient
// that connected.
inline constexpr UINT WM_FILE_SEND_CLOSED = WM_USER + 144;
// File receiver: file data arrived, posted a few times a second and at the
// end of each file. wParam: bytes received of all files so far; lParam: of
// the current file. Payload: the message id (CString).
inline constexpr UINT WM_FILE_RECEIVE_PROGRESS = WM_USER + 146;
// E-mail sender: wParam bytes sent so far of lParam bytes.
inline constexpr UINT WM_EMAIL_PROGRESS = WM_USER + 147;
// E-mail sender: the mail was not sent. Payload: the sentence for the user
// (CString), with the server's own words when it answered.
inline constexpr UINT WM_EMAIL_ERROR = WM_USER + 148;
// E-mail sender: the send is over (after WM_EMAIL_ERROR when it failed).
inline constexpr UINT WM_EMAIL_END = WM_USER + 149;
// File sender, wParam = row: the transfer to that recipient failed (a file
// could not be read, or the connection failed). Payload: the sentence for the
// user (CString). Once per recipient at most; WM_FILE_SEND_CLOSED follows.
inline constexpr UINT WM_FILE_SEND_FAILED = WM_USER + 150;
// File receiver: the connection to the sender stands (wParam 0, lParam the
// local port) or could not be made (wParam the error code; the window shows
// "Connecting Error" and deletes the receiver). Payload: the message id.
inline constexpr UINT WM_FILE_RECEIVE_CONNECTED = WM_USER + 151;
// File receiver: the reception ended before everything arrived (the sender
// went away, the stream broke, a file could not be written). Payload:
// CFileReceiveFailure. Once per receiver; nothing follows it.
inline constexpr UINT WM_FILE_RECEIVE_FAILED = WM_USER + 152;

struct CFileReceiveFailure
{
    CString messageId;
    CString text; // the sentence for the user
};
