#pragma once

#include "platform/base/Types.h"

// The ids of the string table (StringTable.cpp) that the program loads, one
// name for each; the comment shows the English text. Some texts appear under
// more than one id: each window keeps the id it always showed, so two names
// with the same text are distinct ids on purpose.

inline constexpr UINT IDS_TRAY_TIP = 128;          // "Tandemwisp"
inline constexpr UINT IDS_DONT_SHOW_AGAIN = 1018;  // "Don't show this message again."
inline constexpr UINT IDS_OK = 1020;               // "&OK"
inline constexpr UINT IDS_CANCEL = 1021;           // "&Cancel"
inline constexpr UINT IDS_INPUT_MESSAGE = 1023;    // "Input message"
inline constexpr UINT IDS_ABOUT_NAME = 1029;       // "Tandemwisp 4.0"
inline constexpr UINT IDS_DESCRIPTION = 1030;      // "Pop-up messages for your local network."
inline constexpr UINT IDS_HOMEPAGE = 1031;         // "Q7 Soft Home page"
inline constexpr UINT IDS_MAILBOX = 1034;          // "Message-box"
inline constexpr UINT IDS_FROM = 1037;             // "From"
inline constexpr UINT IDS_TO = 1038;               // "To"
inline constexpr UINT IDS_MAILBOX_TITLE = 1039;    // "Title"
inline constexpr UINT IDS_DATE = 1040;             // "Date"
inline constexpr UINT IDS_CHOOSE_ROOM = 1041;      // "Choose chatting room."
inline constexpr UINT IDS_SAME_PERSON = 1042;      // "Same person already exist!! Please input another name."
inline constexpr UINT IDS_JOIN_FAILED = 1043;      // "Join failed."
inline constexpr UINT IDS_ROOM = 1044;             // "Room"
inline constexpr UINT IDS_NUM = 1045;              // "Num"
inline constexpr UINT IDS_ROOM_TITLE = 1046;       // "Room Title"
inline constexpr UINT IDS_ROOM_INFORMATION = 1047; // "Room Information"
inline constexpr UINT IDS_NAME = 1048;             // "Name"
inline constexpr UINT IDS_ROOM_INFO_TITLE = 1049;  // "Title"
inline constexpr UINT IDS_MAXIMUM = 1050;          // "Maximum #"
inline constexpr UINT IDS_INPUT_TITLE = 1051;      // "Input room title."
inline constexpr UINT IDS_INPUT_NAME = 1052;       // "Input name."
inline constexpr UINT IDS_PERSONAL_INFORMATION = 1053; // "Personal information"
inline constexpr UINT IDS_INVITED_YOU = 1059;          // "invited you to the room"
inline constexpr UINT IDS_INVITE_TITLE = 1060;         // "[Invite message]"
inline constexpr UINT IDS_NEEDS_SESSIONS = 1075; // "Chatting service needs Direct Play ver 5.0 or later."
inline constexpr UINT IDS_NO_IP_ADDRESS =
    1077;                                  // "Fail to get IP address.! TCP/IP protocol and IP address..."
inline constexpr UINT IDS_HIDE_TIP = 1080; // "Close"
inline constexpr UINT IDS_INCREASE_FONT = 1082;           // "Increase font"
inline constexpr UINT IDS_DECREASE_FONT = 1083;           // "Decrease font"
inline constexpr UINT IDS_INVITE_MESSAGE = 1084;          // "Invite message"
inline constexpr UINT IDS_FONT_COLOR = 1087;              // "Font color"
inline constexpr UINT IDS_MAILBOX_TIP = 1088;             // "Message box"
inline constexpr UINT IDS_CHAT_TIP = 1089;                // "Chat"
inline constexpr UINT IDS_AUTOWRITE_TIP = 1090;           // "Auto write"
inline constexpr UINT IDS_USERSTATE_TIP = 1091;           // "Status"
inline constexpr UINT IDS_SEND_TIP = 1092;                // "Send message"
inline constexpr UINT IDS_ADDRESS_TIP = 1093;             // "Find users"
inline constexpr UINT IDS_DELETE_TIP = 1094;              // "Delete"
inline constexpr UINT IDS_STORE_TIP = 1095;               // "Store message"
inline constexpr UINT IDS_PREVIOUS_TIP = 1096;            // "Previous message"
inline constexpr UINT IDS_NEXT_TIP = 1097;                // "Next message"
inline constexpr UINT IDS_REPLY_TIP = 1098;               // "Reply message"
inline constexpr UINT IDS_PRIVATE_MARK = 1106;            // "(priv.)"
inline constexpr UINT IDS_ENTER_TITLE = 1107;             // "Enter password."
inline constexpr UINT IDS_PASSWORD_LABEL = 1108;          // "Password"
inline constexpr UINT IDS_ENTER_PASSWORD = 1109;          // "Enter password."
inline constexpr UINT IDS_WRONG_PASSWORD = 1110;          // "Password is wrong."
inline constexpr UINT IDS_RETYPE_TITLE = 1111;            // "Please re-type the password."
inline constexpr UINT IDS_NETWORK_CONNECTION = 1112;      // "Network connection"
inline constexpr UINT IDS_INPUT_EXTERNAL = 1113;          // "Input external IP address."
inline constexpr UINT IDS_EXTERNAL = 1114;                // "External network"
inline constexpr UINT IDS_INTERNAL = 1115;                // "Internal network(LAN)"
inline constexpr UINT IDS_FILE_NAME = 1117;               // "File name"
inline constexpr UINT IDS_SIZE = 1118;                    // "Size"
inline constexpr UINT IDS_BROWSE = 1124;                  // "Browse"
inline constexpr UINT IDS_ATTACH_TIP = 1141;              // "Attach"
inline constexpr UINT IDS_LOCK_TIP = 1142;                // "Message style"
inline constexpr UINT IDS_INPUT_COMPUTER = 1143;          // "Input computer name."
inline constexpr UINT IDS_INPUT_IP = 1144;                // "Input IP address."
inline constexpr UINT IDS_INPUT_EMAIL = 1145;             // "Input E-mail address."
inline constexpr UINT IDS_INPUT_ADDRESS = 1146;           // "Input address."
inline constexpr UINT IDS_NO_MEMBERS = 1147;              // "No items."
inline constexpr UINT IDS_HAS_GOT_MESSAGE = 1156;         // "has got the message."
inline constexpr UINT IDS_BOOK_EMAIL_ADDRESS = 1157;      // "E-mail address"
inline constexpr UINT IDS_COMPUTER_NAME = 1158;           // "Computer name"
inline constexpr UINT IDS_IP_ADDRESS = 1159;              // "IP address"
inline constexpr UINT IDS_DELETE_GROUP_CAPTION = 1160;    // "Delete group :"
inline constexpr UINT IDS_DELETE_GROUP = 1161;            // "Really delete group?"
inline constexpr UINT IDS_ADDRESS_BOOK_TITLE = 1162;      // "Address Book"
inline constexpr UINT IDS_INCLUDED_IN = 1163;             // "Included in following groups."
inline constexpr UINT IDS_DELETE_ITEM = 1164;             // "Really delete item?"
inline constexpr UINT IDS_DELETE_ITEM_CAPTION = 1165;     // "Delete item"
inline constexpr UINT IDS_INFORMATION = 1166;             // "Information"
inline constexpr UINT IDS_NICKNAME = 1167;                // "Nickname"
inline constexpr UINT IDS_ADDRESS = 1168;                 // "Address"
inline constexpr UINT IDS_EMAIL_ADDRESS = 1169;           // "E-mail address"
inline constexpr UINT IDS_SENDING_METHOD = 1170;          // "Sending method"
inline constexpr UINT IDS_GROUP_NAME = 1171;              // "Group name"
inline constexpr UINT IDS_ADDRESS_BOOK = 1172;            // "Address book"
inline constexpr UINT IDS_SELECT_ITEM = 1173;             // "Select item"
inline constexpr UINT IDS_GROUP_ITEMS = 1174;             // "Group items"
inline constexpr UINT IDS_FILE_EXISTS = 1175;             // "File already exist!!"
inline constexpr UINT IDS_RECEIVED_WRONG_PASSWORD = 1176; // "Password is wrong!!"
inline constexpr UINT IDS_NO_SELECTION = 1177;            // "No items."
inline constexpr UINT IDS_SELECT_IP = 1180;               // "Select IP Address"
inline constexpr UINT IDS_CAPTION = 1181;                 // "Tandemwisp 4.0 - Personal information"
inline constexpr UINT IDS_THANKS = 1182;                  // "Thank you for trying Tandemwisp."
inline constexpr UINT IDS_FILL_IN = 1183;                 // "Please fill in the information form below."
inline constexpr UINT IDS_INIT_NAME = 1184;               // "Name"
inline constexpr UINT IDS_COMPANY = 1185;                 // "Company"
inline constexpr UINT IDS_EMAIL = 1186;                   // "E-MAIL address"
inline constexpr UINT IDS_SERVER_GROUP = 1187;            // "E-MAIL Server"
inline constexpr UINT IDS_SMTP = 1188;                    // "Send mail(SMTP)"
inline constexpr UINT IDS_SAME_ITEMS = 1199;              // "Same items already exist."
inline constexpr UINT IDS_SAME_IP = 1200;                 // "Same IP address already exist."
inline constexpr UINT IDS_ADD_TO_BOOK = 1201;             // "Add to address-book?"
inline constexpr UINT IDS_DUPLICATE_ADDRESS = 1203;       // "Address"
inline constexpr UINT IDS_SELECT_DUPLICATE_ITEM = 1204;   // "Select item"
inline constexpr UINT IDS_SAME_ITEMS_CHOOSE_RECIPIENT =
    1205; // "Same items exist in address-book. Choose your recipient."
inline constexpr UINT IDS_FILE_RECEIVING_FAILED = 1209; // "File receiving failed!"
inline constexpr UINT IDS_STOP_RECEIVING = 1213;        // "Stop receiving files?"
inline constexpr UINT IDS_REMOVE_FILES = 1214;          // "Attached files exist. Remove all files?"
inline constexpr UINT IDS_CLEAR_CURRENT = 1215;         // "Current message will be cleared. Continue?"
inline constexpr UINT IDS_FULL_NAME = 1216;             // "Full name"
inline constexpr UINT IDS_PRIVATE_TITLE = 1224;         // "[Private message]"
inline constexpr UINT IDS_PRIVATE_TEXT = 1225; // "Input password to show original message. Pop up menu an..."
inline constexpr UINT IDS_NOTICE = 1232;       // "Notice"
inline constexpr UINT IDS_ADDED_NOTICE =
    1233; // "'s address is added to addressbook automatically. (Modifi..."
inline constexpr UINT IDS_CREATE_GROUP = 1237;       // "Create group"
inline constexpr UINT IDS_BUDDY_GROUP_NAME = 1239;   // "Group name"
inline constexpr UINT IDS_GROUP_MEMBERS = 1240;      // "Group members"
inline constexpr UINT IDS_SAME_GROUP = 1241;         // "Same group already exist!"
inline constexpr UINT IDS_SAME_MEMBER = 1242;        // "Same member already exist!"
inline constexpr UINT IDS_MEMBER_INFORMATION = 1243; // "Member information"
inline constexpr UINT IDS_ADD_GROUP_MEMBERS = 1244;  // "Add group members"
inline constexpr UINT IDS_SELECT_MEMBERS = 1245;     // "Select members"
inline constexpr UINT IDS_NETWORK_BROWSE = 1248;     // "Network browse"
inline constexpr UINT IDS_SELECT_COMPUTER = 1249;    // "Select computer name!"
inline constexpr UINT IDS_FILE_TRANSFER = 1252;      // "File Transfer"
inline constexpr UINT IDS_RECIPIENTS = 1253;         // "Recipients"
inline constexpr UINT IDS_FILE_SENDING = 1254;       // "File Sending."
inline constexpr UINT IDS_STOP_SENDING = 1255;       // "Stop sending files?"
inline constexpr UINT IDS_ALREADY_TRANSFERRING =
    1256;                                             // "Already file transfering. Try again after transfer."
inline constexpr UINT IDS_BUDDY_LIST = 1260;          // "Buddy List"
inline constexpr UINT IDS_CONFIRM_LIST = 1261;        // "Confirm List"
inline constexpr UINT IDS_REJECT_PRIVATE_CHAT = 1263; // "rejected private chat."
inline constexpr UINT IDS_FINISHED_PRIVATE_CHAT = 1264; // "has finished private chat."
inline constexpr UINT IDS_CONFIRM_TITLE_ROW = 1265;     // "-- Confirm message window --"
inline constexpr UINT IDS_NO_PRINTER = 1266;            // "Invalid Print Device Context..."
inline constexpr UINT IDS_MAILSLOT_TOO_LONG =
    1267; // "Can not send complete message by computer name since it i..."
inline constexpr UINT IDS_NONE_ACCEPTED =
    1290; // "No recipient has accepted the files yet. A recipient that..."
inline constexpr UINT IDS_TYPE_RECIPIENT = 1291; // "Type a recipient here first."
inline constexpr UINT IDS_NOT_REACHED =
    1292; // "No computer could be reached by name, so the message was ..."
inline constexpr UINT IDS_RECIPIENT_CANNOT_EXIST =
    1293; // "No computer or mailbox can have these recipients, so the m..."

// Every id above, for the check that each one is in the table.
inline constexpr UINT kAllStringIds[] = {
    IDS_TRAY_TIP,
    IDS_DONT_SHOW_AGAIN,
    IDS_OK,
    IDS_CANCEL,
    IDS_INPUT_MESSAGE,
    IDS_ABOUT_NAME,
    IDS_DESCRIPTION,
    IDS_HOMEPAGE,
    IDS_MAILBOX,
    IDS_FROM,
    IDS_TO,
    IDS_MAILBOX_TITLE,
    IDS_DATE,
    IDS_CHOOSE_ROOM,
    IDS_SAME_PERSON,
    IDS_JOIN_FAILED,
    IDS_ROOM,
    IDS_NUM,
    IDS_ROOM_TITLE,
    IDS_ROOM_INFORMATION,
    IDS_NAME,
    IDS_ROOM_INFO_TITLE,
    IDS_MAXIMUM,
    IDS_INPUT_TITLE,
    IDS_INPUT_NAME,
    IDS_PERSONAL_INFORMATION,
    IDS_INVITED_YOU,
    IDS_INVITE_TITLE,
    IDS_NEEDS_SESSIONS,
    IDS_NO_IP_ADDRESS,
    IDS_HIDE_TIP,
    IDS_INCREASE_FONT,
    IDS_DECREASE_FONT,
    IDS_INVITE_MESSAGE,
    IDS_FONT_COLOR,
    IDS_MAILBOX_TIP,
    IDS_CHAT_TIP,
    IDS_AUTOWRITE_TIP,
    IDS_USERSTATE_TIP,
    IDS_SEND_TIP,
    IDS_ADDRESS_TIP,
    IDS_DELETE_TIP,
    IDS_STORE_TIP,
    IDS_PREVIOUS_TIP,
    IDS_NEXT_TIP,
    IDS_REPLY_TIP,
    IDS_PRIVATE_MARK,
    IDS_ENTER_TITLE,
    IDS_PASSWORD_LABEL,
    IDS_ENTER_PASSWORD,
    IDS_WRONG_PASSWORD,
    IDS_RETYPE_TITLE,
    IDS_NETWORK_CONNECTION,
    IDS_INPUT_EXTERNAL,
    IDS_EXTERNAL,
    IDS_INTERNAL,
    IDS_FILE_NAME,
    IDS_SIZE,
    IDS_BROWSE,
    IDS_ATTACH_TIP,
    IDS_LOCK_TIP,
    IDS_INPUT_COMPUTER,
    IDS_INPUT_IP,
    IDS_INPUT_EMAIL,
    IDS_INPUT_ADDRESS,
    IDS_NO_MEMBERS,
    IDS_HAS_GOT_MESSAGE,
    IDS_BOOK_EMAIL_ADDRESS,
    IDS_COMPUTER_NAME,
    IDS_IP_ADDRESS,
    IDS_DELETE_GROUP_CAPTION,
    IDS_DELETE_GROUP,
    IDS_ADDRESS_BOOK_TITLE,
    IDS_INCLUDED_IN,
    IDS_DELETE_ITEM,
    IDS_DELETE_ITEM_CAPTION,
    IDS_INFORMATION,
    IDS_NICKNAME,
    IDS_ADDRESS,
    IDS_EMAIL_ADDRESS,
    IDS_SENDING_METHOD,
    IDS_GROUP_NAME,
    IDS_ADDRESS_BOOK,
    IDS_SELECT_ITEM,
    IDS_GROUP_ITEMS,
    IDS_FILE_EXISTS,
    IDS_RECEIVED_WRONG_PASSWORD,
    IDS_NO_SELECTION,
    IDS_SELECT_IP,
    IDS_CAPTION,
    IDS_THANKS,
    IDS_FILL_IN,
    IDS_INIT_NAME,
    IDS_COMPANY,
    IDS_EMAIL,
    IDS_SERVER_GROUP,
    IDS_SMTP,
    IDS_SAME_ITEMS,
    IDS_SAME_IP,
    IDS_ADD_TO_BOOK,
    IDS_DUPLICATE_ADDRESS,
    IDS_SELECT_DUPLICATE_ITEM,
    IDS_SAME_ITEMS_CHOOSE_RECIPIENT,
    IDS_FILE_RECEIVING_FAILED,
    IDS_STOP_RECEIVING,
    IDS_REMOVE_FILES,
    IDS_CLEAR_CURRENT,
    IDS_FULL_NAME,
    IDS_PRIVATE_TITLE,
    IDS_PRIVATE_TEXT,
    IDS_NOTICE,
    IDS_ADDED_NOTICE,
    IDS_CREATE_GROUP,
    IDS_BUDDY_GROUP_NAME,
    IDS_GROUP_MEMBERS,
    IDS_SAME_GROUP,
    IDS_SAME_MEMBER,
    IDS_MEMBER_INFORMATION,
    IDS_ADD_GROUP_MEMBERS,
    IDS_SELECT_MEMBERS,
    IDS_NETWORK_BROWSE,
    IDS_SELECT_COMPUTER,
    IDS_FILE_TRANSFER,
    IDS_RECIPIENTS,
    IDS_FILE_SENDING,
    IDS_STOP_SENDING,
    IDS_ALREADY_TRANSFERRING,
    IDS_BUDDY_LIST,
    IDS_CONFIRM_LIST,
    IDS_REJECT_PRIVATE_CHAT,
    IDS_FINISHED_PRIVATE_CHAT,
    IDS_CONFIRM_TITLE_ROW,
    IDS_NO_PRINTER,
    IDS_MAILSLOT_TOO_LONG,
    IDS_NONE_ACCEPTED,
    IDS_TYPE_RECIPIENT,
    IDS_NOT_REACHED,
    IDS_RECIPIENT_CANNOT_EXIST,
};
