#pragma once

#include "appcore/MessageBoxFiles.h"
#include "appcore/RecipientHistory.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/base/Types.h"

#include <functional>
#include <vector>

// The settings of the send window, held in memory and kept in the settings
// file "Tandemwisp.ini" (in the settings folder). Every value is read and
// written key by key through the private-profile functions. The send window
// holds one of these; the options sheet, the received-message window and the
// skin chooser read and change its fields. Every write to the settings file
// goes through this class; its keys are listed once, in Keys().
//
// Every function that writes returns false when the file could not be written;
// the values in memory are kept either way.
class CWspSettings
{
public:
    static constexpr const char* kFileName = "Tandemwisp.ini";
    // What [Main] Directory reads as when it is missing: a text that is never a
    // real folder, so a settings file without it counts as moved.
    static constexpr const char* kDefaultDirectory = "C:\\Program Files\\Q7 Soft\\Tandemwisp\\";
    static constexpr int kDefaultBoxCapacity = CMessageBoxFiles::kDefaultCapacity;
    static constexpr int kRecentCount = 10;

    struct WindowRect
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool operator==(const WindowRect&) const = default;
    };

    // What the hidden frame stores at exit.
    struct WindowState
    {
        WindowRect send;
        WindowRect buddy;
        WindowRect confirm;
        bool sendOnTop = false;
        bool buddyOnTop = true;
        bool confirmOnTop = false;
        bool chatOnTop = false;
        bool sendVisible = true;
        bool buddyVisible = true;
        bool confirmVisible = true;
    };

    // How a key's value is read: a short text (at most 99 characters), a path
    // (whole), a number, a message-box capacity (a number below 1 gives the
    // default capacity) or a window-rectangle coordinate (read with -1 as its
    // default; a value out of range is replaced by the key's default, which is
    // written back).
    enum class Kind
    {
        Text,
        Path,
        Int,
        BoxCapacity,
        Coordinate
    };

    // A value of the key table: a text, optionally under a folder (the
    // program directory, or the new directory after a move), or a number.
    struct Value
    {
        const char* text = "";
        int number = 0;
        bool underProgramDir = false;
    };

    // One key of the settings file. The places are 1-based positions in each
    // sequence; 0 where the key takes no part in it. A key without a field
    // holds the program directory.
    struct Key
    {
        const char* section;
        const char* name;
        Kind kind;
        CString CWspSettings::*text = nullptr;    // Text and Path
        int CWspSettings::*number = nullptr;      // Int and BoxCapacity
        WindowRect CWspSettings::*rect = nullptr; // Coordinate
        int WindowRect::*coordinate = nullptr;    // Coordinate
        Value missing;                            // what a missing key reads as
        Value firstRun;                           // what the first run writes
        int firstRunOrder = 0;                    // place in the first-run write-out
        int saveOrder = 0;                        // place in SaveSettings
        int readOrder = 0;                        // place in LoadSettings of an existing file
        int movedOrder = 0;                       // place in RewriteMovedProgramDirectory
    };

    // Every key of the settings file apart from the recent recipients and
    // [Visible] Send (written at exit only, never read).
    static const std::vector<Key>& Keys();
    // The keys that take part in one sequence, in its order (order is one of
    // &Key::firstRunOrder, &Key::saveOrder, &Key::readOrder, &Key::movedOrder).
    static std::vector<const Key*> KeysInOrder(int Key::*order);

    // Looks the own IPv4 address up; empty when the lookup failed (the lookup
    // shows its own message then).
    using AddressLookup = std::function<CString()>;

    // The first run takes the own address from GetOwnIPAddress unless another
    // lookup is given.
    explicit CWspSettings(AddressLookup lookup = {});

    // Fills the fields from the file; when the file does not exist, writes it
    // with every first-run value instead. Rectangle coordinates outside 1 to
    // 32767 are corrected to their defaults and written back.
    bool LoadSettings();
    // Writes what the options sheet can change (not the window rectangles, the
    // window flags, the notices or the recent recipients); the own address
    // only with quick start on.
    bool SaveSettings() const;
    // Writes the ten recent recipients as [Address] "1" to "10".
    bool SaveAddressSetting() const;
    // Stores the first-run personal information and writes it to [PersonalInfo].
    bool SetPersonalInfo(const CString& name, const CString& company, const CString& email,
                         const CString& smtp);
    // Stores the window rectangles and flags and writes [SendPos], [BuddyPos],
    // [ConfirmDlgPos] (Left, Right, Top, Bottom each), [AlwaysOnTop] Send,
    // Buddy, Confirm, Chat and [Visible] Send, Buddy, Confirm, in that order.
    bool SaveWindowState(const WindowState& state);
    // Stores whether the received-message window shows its notice on adding a
    // sender and writes [Misc] AddressbookNotice.
    bool SaveAddressbookNotice(int notice);
    // Writes the current skin: [Skin] Version, Directory and FileName.
    bool SaveSkin() const;
    // TRUE when ip and the own address agree up to their last ".".
    BOOL IsSameSubnet(const CString& ip) const;

    // Start-up on a run that is not the first: when [Main] Directory differs
    // from currentDir, points the skin, sound, download and directory keys into
    // currentDir (the skin falls back to the default skin). True when it
    // rewrote; *writeFailed tells whether a write failed.
    static bool RewriteMovedProgramDirectory(const CString& currentDir, bool* writeFailed = nullptr);

    // The settings file's full path.
    static CString GetSettingsPath();

    // [PersonalInfo]
    CString m_strFullName = "Noname";
    CString m_strCompany = "None";
    CString m_strEMail = "None";
    CString m_strSmtpServer = "None";

    // [Sound]: the wave files of the Opening, Receive, Bell and Stamp rows and
    // whether each row is on.
    CString m_strSendPath;
    CString m_strReceivePath;
    CString m_strBellPath;
    CString m_strStampPath;
    int m_nSendCheck = 1;
    int m_nReceiveCheck = 1;
    int m_nBellCheck = 1;
    int m_nStampCheck = 1;

    // [Misc]
    int m_nConfirmCheck = 1;
    int m_nClearCheck = 1;
    int m_nMinimizeCheck = 0;
    int m_nAutoAddressStore = 1;
    int m_nQuickStart = 1;
    int m_n3DBorderCheck = 1;
    CString m_strLocalIP;
    CString m_strDownFolder;
    int m_nEmailNotice = 1;
    int m_nAddressbookNotice = 1;

    // [AlwaysOnTop] and [Visible]
    int m_nSendAlwaysOnTop = 0;
    int m_nBuddyAlwaysOnTop = 1;
    int m_nConfirmAlwaysOnTop = 0;
    int m_nChatAlwaysOnTop = 0;
    int m_nBuddyVisible = 1;
    int m_nConfirmVisible = 1;

    // [Open]: the send window's opening effect (0 Both, 1 Right, 2 Left,
    // 3 Cross, 4 Normal) and its speed (1 to 10).
    int m_nOpenType = 3;
    int m_nOpenSpeed = 10;

    // [MailBox]: capacities of the sent and received message boxes.
    int m_nSentMessageNumber = kDefaultBoxCapacity;
    int m_nReceivedMessageNumber = kDefaultBoxCapacity;

    // [Skin]: the directory ends with "/" so that file names follow it directly.
    CString m_strSkinVersion = "3.0";
    CString m_strSkinDirectory = "Skin/Default/";
    CString m_strSkinFileName = "Skin/Default.skn";
    // Derived from the skin directory.
    CString m_strSendBmpPath;
    CString m_strReceiveBmpPath;
    CString m_strNetworkBmpPath;
    CString m_strSendStampPath;
    CString m_strReceiveStampPath;
    CString m_strBellMmcPath;

    // [Color]: "red green blue" texts.
    CString m_strSendTitleFont = "0 0 0";
    CString m_strSendTextFont = "0 0 0";
    CString m_strSendTitleBkg = "217 229 252";
    CString m_strSendTextBkg = "255 255 255";
    CString m_strChatFont = "255 255 255";
    CString m_strChatBackground = "0 0 0";

    // [SendPos], [BuddyPos], [ConfirmDlgPos]
    WindowRect m_rcSend{240, 100, 650, 300};
    WindowRect m_rcBuddy{100, 100, 240, 300};
    WindowRect m_rcConfirm{240, 50, 650, 100};

    // [Address]: the ten recent recipients, the newest first.
    CRecipientHistory m_listRecent;

private:
    bool WriteFirstRun();
    bool ReadExisting();
    bool ReadKey(const Key& key, const CString& programDir);
    void Assign(const Key& key, const Value& value, const CString& programDir);
    CString TextOf(const Key& key, const CString& programDir) const;
    bool WriteKeys(int Key::*order, const char* section = nullptr) const;
    void ReadRecent();
    bool WriteRecent() const;
    void DeriveSkinPaths();

    AddressLookup m_lookupOwnAddress;
};
