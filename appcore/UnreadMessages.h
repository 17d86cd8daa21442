#pragma once

#include "platform/base/String.h"

class CReceivedList;

// The received messages the user had not yet read when the program ended,
// kept for the next start in a file of their own, "Unread.wsd" in the
// program directory. Quitting (the tray's Close, closing the send window, a
// termination signal) would otherwise throw them away without a word, and
// asking instead would block a termination signal on a box.
//
// The file is written new beside the old one, synced and renamed over it, so
// a kill at any moment leaves the old file or the new one, each whole. It
// stays after a start has read it and is written again at the next end: a
// copy killed meanwhile finds at its next start what it had kept, rather
// than nothing. A file cut short or damaged gives the messages that are
// whole before the damage; a message is taken only whole.
//
// Layout: the line "tandemwisp unread 1", then per message its fields, each
// "<name> <length>\n<bytes>\n", and "end 0\n\n" after its last field. A name
// the reader does not know is skipped.
class CUnreadMessages
{
public:
    static CString GetPath();
    // Writes every message of the list, or removes the file when the list is
    // empty. False when the file could not be written (the old one stays).
    static bool Keep(const CReceivedList& list);
    // Appends the kept messages to the list, oldest first, as they were kept
    // (from a known sender or not, confirmed or not); files a message
    // received are listed as they were, their reception ended. Returns how
    // many were appended.
    static int Restore(CReceivedList& list);
};
