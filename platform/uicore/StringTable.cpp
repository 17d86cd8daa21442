/*
 * Keeps the program's user-facing texts in a compile-time table sorted by id and answers lookups
 * by binary search. Every public function goes through Find, which returns the matching row or
 * null. Each function then turns a missing id into an empty string or false. Only LoadKoreanString
 * reads the Korean column, which few rows fill. The sort order is checked when the program is
 * built, so a row added out of place stops the build instead of making lookups silently miss.
 */
#include "platform/uicore/StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table. Rows that give only an id and an English text leave the Korean text at its
// default of null.
struct StringEntry
{
    UINT id;
    const char* english;
    // Null unless the row gives a third value; LoadKoreanString turns null into an empty string
    // rather than passing it on.
    const char* korean = nullptr;
};

// Sorted by id. Odd spellings are kept on purpose: peers match some of these
// texts (an invitation title, for example), so a corrected one would no longer
// be recognised.
constexpr StringEntry kStrings[] = {
    {128, "Tandemwisp"},
    {129, "The network could not be started. Tandemwisp needs TCP/IP networking."},
    {422, "Group"},
    {424, "Member"},
    {1018, "Don't show this message again."},
    {1019, "Auto write"},
    {1020, "&OK"},
    {1021, "&Cancel"},
    {1022, "Auto reply"},
    {1023, "Input message"},
    {1024, "Auto write"},
    {1025, "Message"},
    {1026, "Title"},
    {1027, "Title"},
    {1029, "Tandemwisp 4.0"},
    {1030, "Pop-up messages for your local network."},
    {1031, "Q7 Soft Home page"},
    {1034, "Message-box"},
    {1035, "Sent message"},
    {1036, "Received message"},
    {1037, "From"},
    {1038, "To"},
    {1039, "Title"},
    {1040, "Date"},
    {1041, "Choose chatting room."},
    {1042, "Same person already exist!! Please input another name."},
    {1043, "Join failed."},
    {1044, "Room"},
    {1045, "Num"},
    {1046, "Room Title"},
    {1047, "Room Information"},
    {1048, "Name"},
    {1049, "Title"},
    {1050, "Maximum #"},
    {1051, "Input room title."},
    {1052, "Input name."},
    {1053, "Personal information"},
    {1059, " invited you to the room "},
    {1060, "[Invite message]", "[초청 메시지]"},
    {1069, " has joined."},
    {1070, "Someone has joined."},
    {1071, " has left."},
    {1073, "Someone has left."},
    {1074, "The room is full."},
    {1075, "Chatting service needs Direct Play ver 5.0 or later.\n"},
    {1077, "Fail to get IP address.!\r\nTCP/IP protocol and IP address needed."},
    {1080, "Close"},
    {1082, "Increase font"},
    {1083, "Decrease font"},
    {1084, "Invite message"},
    {1087, "Font color"},
    {1088, "Message box"},
    {1089, "Chat"},
    {1090, "Auto write"},
    {1091, "Status"},
    {1092, "Send message"},
    {1093, "Find users"},
    {1094, "Delete"},
    {1095, "Store message"},
    {1096, "Previous message"},
    {1097, "Next message"},
    {1098, "Reply message"},
    {1106, "(priv.)"},
    {1107, "Enter password."},
    {1108, "Password"},
    {1109, "Enter password."},
    {1110, "Password is wrong."},
    {1111, "Please re-type the password."},
    {1112, "Network connection"},
    {1113, "Input external IP address."},
    {1114, "External network"},
    {1115, "Internal network(LAN)"},
    {1117, "File name"},
    {1118, "Size"},
    {1124, "Browse"},
    {1141, "Attach"},
    {1142, "Message style"},
    {1143, "Input computer name."},
    {1144, "Input IP address."},
    {1145, "Input E-mail address."},
    {1146, "Input address."},
    {1147, "No items."},
    {1148, "Select skin"},
    {1154, "Select down folder"},
    {1155, "Option"},
    {1156, " has got the message."},
    {1157, "E-mail address"},
    {1158, "Computer name"},
    {1159, "IP address"},
    {1160, "Delete group   : "},
    {1161, "\nReally delete group?"},
    {1162, "Address Book"},
    {1163, "Included in following groups.\n\n"},
    {1164, "\n\nReally delete item?"},
    {1165, "Delete item"},
    {1166, "Information"},
    {1167, "Nickname"},
    {1168, "Address"},
    {1169, "E-mail address"},
    {1170, "Sending method"},
    {1171, "Group name"},
    {1172, "Address book"},
    {1173, "Select item"},
    {1174, "Group items"},
    {1175, "File already exist!!"},
    {1176, "Password is wrong!!"},
    {1177, "No items."},
    {1180, "Select IP Address"},
    {1181, "Tandemwisp 4.0 - Personal information"},
    {1182, "Thank you for trying Tandemwisp."},
    {1183, "Please fill in the information form below."},
    {1184, "Name"},
    {1185, "Company"},
    {1186, "E-MAIL address"},
    {1187, "E-MAIL Server"},
    {1188, "Send mail(SMTP)"},
    {1199, "Same items already exist.\n\n"},
    {1200, "Same IP address already exist.\n\n"},
    {1201, "\n\nAdd to address-book?"},
    {1203, "Address"},
    {1204, "Select item"},
    {1205, "Same items exist in address-book.\n\n Choose your recipient."},
    {1209, "File receiving failed!"},
    {1213, "Stop receiving files?"},
    {1214, "Attached files exist.\n\n Remove all files?"},
    {1215, "Current message will be cleared.\n\nContinue?"},
    {1216, "Full name"},
    {1224, "[Private message]"},
    {1225, " Input password to show original message.\r\n Pop up menu and select 'Password'."},
    {1232, "Notice"},
    {1233, "'s address is added to addressbook automatically. \n\n(Modifiable in [Option-Misc])"},
    {1237, "Create group"},
    {1239, "Group name"},
    {1240, "Group members"},
    {1241, "Same group already exist!"},
    {1242, "Same member already exist!"},
    {1243, "Member information"},
    {1244, "Add group members"},
    {1245, "Select members"},
    {1248, "Network browse"},
    {1249, "Select computer name!"},
    {1251, "Can not attach folder."},
    {1252, "File Transfer"},
    {1253, "Recipients"},
    {1254, "File Sending."},
    {1255, "Stop sending files?"},
    {1256, "Already file transfering. Try again after transfer."},
    {1260, "Buddy List"},
    {1261, "Confirm List"},
    {1263, " rejected private chat."},
    {1264, " has finished private chat."},
    {1265, "-- Confirm message window -- "},
    {1266, "Invalid Print Device Context..."},
    {1267, "Can not send complete message by computer name since it is too long.\nThis message will be cut."},
    {1290, "No recipient has accepted the files yet. A recipient that denies messages never answers."},
    {1291, "Type a recipient here first."},
    {1292, "No computer could be reached by name, so the message was not delivered to:\n"},
    {1293, "No computer or mailbox can have these recipients, so the message was not sent to them:\n"},
};

// Find's binary search is only correct on ascending ids, so a misplaced row fails compilation
// here. Equal ids still pass this check, and Find then returns the first of them.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }));

// Returns the row for id, or null when the table has none.
const StringEntry* Find(UINT id)
{
    // lower_bound yields the first row whose id is not below the key. For 1028, which the table
    // lacks, that is the row 1029; for any id above 1293 it is the end.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const StringEntry& entry, UINT key) { return entry.id < key; });
    // The row found is a match only if its id equals the key exactly, so both the 1029 row and the
    // end give null.
    return it != std::end(kStrings) && it->id == id ? it : nullptr;
}

} // namespace

// An unknown id gives an empty string, which looks the same as an empty text. Callers that must
// tell the two apart use the BOOL overload or HasString.
CString LoadString(UINT id)
{
    const StringEntry* entry = Find(id);
    return entry ? CString(entry->english) : CString();
}

BOOL LoadString(CString& text, UINT id)
{
    const StringEntry* entry = Find(id);
    // The text is overwritten in both cases, so a caller never keeps a stale value after asking
    // for an unknown id.
    text = entry ? entry->english : "";
    return entry ? TRUE : FALSE;
}

// Both an unknown id and a known id without Korean text give an empty string. For example, 1060
// returns its Korean text, while 1059 returns empty.
CString LoadKoreanString(UINT id)
{
    const StringEntry* entry = Find(id);
    // The Korean pointer is tested before it is used because it is null for most rows.
    return entry && entry->korean ? CString(entry->korean) : CString();
}

// Does the same lookup as the loaders without building a string.
bool HasString(UINT id)
{
    return Find(id) != nullptr;
}
