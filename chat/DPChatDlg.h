#pragma once

#include "chat/ChatWindow.h"
#include "core/WSPChatTag.h"
#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/play/PlayTypes.h"

class CColourPicker;
class CDPChat;
class CNewButton;
class CChatServices;
class CMessageDraft;
class CSkinSettings;
class QListWidget;
class QListWidgetItem;
class QMenu;

// "Multi Chat": the window of an open chat room. A coloured transcript, the
// members, an input line whose Enter sends the line to everybody (or, in
// private mode, to the one member chosen in the members' menu), font-size
// buttons, the colour of the user's lines and Invite, which writes an
// invitation to the room into the send window.
//
// Everything the engine reports arrives as a posted message that carries its
// own data: a line with its sender's name, a member joining or leaving with
// the line to show. The window never asks the engine who sent what.
class CDPChatDlg : public CChatWindow
{
    Q_OBJECT

public:
    static constexpr int IDD = 259;
    static constexpr int IDC_INPUT = 130;
    static constexpr int IDC_TRANSCRIPT = 131;
    static constexpr int IDC_FONTCOLOR = 165;
    static constexpr int IDC_FONT_BIGGER = 167;
    static constexpr int IDC_FONT_SMALLER = 168;
    static constexpr int IDC_INVITE = 169;
    static constexpr int IDC_BANNER = 198;
    static constexpr int IDC_MEMBERS = 1112;
    static constexpr UINT ID_PRIVATE = 32833;

    // Transcript colours.
    static constexpr COLORREF kNameColour = 0xE0FFFF;
    static constexpr COLORREF kPrivateMarkColour = 0x5BADFF;
    static constexpr COLORREF kSystemColour = 0x00FFFF;
    static constexpr int kNameTwips = 200;
    static constexpr int kMinFontSize = 10;
    static constexpr int kMaxFontSize = 80;
    static constexpr int kFontStep = 5;

    // Takes the room and nickname from the owner; Create shows it.
    // owner keeps the room and nickname; settings gives the border and draft
    // takes the invitations.
    CDPChatDlg(CChatServices* owner, CSkinSettings* settings, CMessageDraft* draft, CDPChat* engine);
    ~CDPChatDlg() override;

    // One line of the user: sent to everybody, or to the private target, and shown.
    void SendText(const CString& text);
    // A tagged line from sender; kinds other than 100 and 101 show nothing.
    // Its font size is shown within what the font buttons offer.
    void OnReceiveText(const CString& sender, const CString& payload);
    void AddMember(const CString& name, DPID id);
    // Takes the member off the list. When it was the private target, private
    // mode ends visibly ("<name> has left; private mode ended") and the next
    // line the user enters stays in the input box, unsent, since it was most
    // likely typed for that member; true then.
    bool RemoveMember(DPID id);
    void AddSystemLine(const CString& line);

    // The members' menu: private mode on for the selected member, or off.
    void OnPrivate();
    void OnFontBigger();
    void OnFontSmaller();
    void OnInvite();
    void OnCloseButton() override;

    int GetFontSize() const { return m_nFontSize; }
    BOOL IsPrivateMode() const { return m_bPrivateMode; }
    DPID GetPrivateTarget() const { return m_privateTarget; }
    // The colour of the user's lines: the picker's.
    COLORREF GetFontColour() const;
    void SetFontColour(COLORREF colour);
    CString GetRoomName() const { return m_strRoomName; }
    CString GetNickName() const { return m_strNickName; }
    QListWidget* GetMembers() const { return m_pMembers; }
    // The members' menu as it would pop up for the selected member; null when
    // it would not (the user's own row, or no row selected).
    std::unique_ptr<QMenu> BuildMemberMenu();

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void LayoutControls() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void AppendText(const CString& text, COLORREF colour, int twips, bool bold);
    void ScrollToEnd();
    void ShowMemberMenu(const QPoint& at);
    QListWidgetItem* SelectedMember() const;
    static CString WithoutLineBreak(CString line);
    // A received font size within kMinFontSize to kMaxFontSize; 0 (none) stays.
    static int ShownFontSize(int size);

    CChatServices* m_pOwner = nullptr;
    CMessageDraft* m_pDraft = nullptr;
    CDPChat* m_pEngine = nullptr;
    CString m_strRoomName;
    CString m_strNickName;
    CWSPChatTag m_tag;
    BOOL m_bPrivateMode = FALSE;
    DPID m_privateTarget = 0;
    // Private mode ended because its target left: hold the next line back.
    bool m_bHoldNextLine = false;
    int m_nFontSize = 20;
    // Read from the picker at each line.
    COLORREF m_clrFont = 0;
    QListWidget* m_pMembers = nullptr;
    CNewButton* m_pBigger = nullptr;
    CNewButton* m_pSmaller = nullptr;
    CNewButton* m_pInvite = nullptr;
    CColourPicker* m_pColour = nullptr;
    std::unique_ptr<QMenu> m_pMenu;
};
