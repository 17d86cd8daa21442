#pragma once

#include "chat/ChatWindow.h"
#include "messenger/MessengerEvents.h"
#include "platform/base/Color.h"
#include "platform/base/String.h"

#include <cstdint>
#include <memory>

class CColourPicker;
class CDib;
class CNewButton;
class CChatServices;
class CMessenger;
class CSkinSettings;

// "Private Chat": one user talking with one other over UDP (lines to the
// peer's port 7894, each a tagged chat line with its colour and size). The
// messenger holds the chat's ports and takes lines only from the peer's own
// address; the window shows the lines it passes on and sends the user's
// through it. Closing the window tells the send window, which ends the chat.
class CPrivateChatDlg : public CChatWindow, private CMessengerEvents
{
    Q_OBJECT

public:
    static constexpr int IDD = 259;
    static constexpr int IDC_INPUT = 130;
    static constexpr int IDC_TRANSCRIPT = 131;
    static constexpr int IDC_FONT_COLOR = 165;
    static constexpr int IDC_FONT_MAXIMIZE = 167;
    static constexpr int IDC_FONT_MINIMIZE = 168;
    static constexpr int IDC_BANNER = 198;
    static constexpr int kMinFontSize = 10;
    static constexpr int kMaxFontSize = 80;
    // The colour of the names before each line.
    static constexpr COLORREF kNameColor = 0xE0FFFF;
    // The band under the input line and the ring round the transcript.
    static constexpr COLORREF kBandColor = 0xECFFC8;

    CPrivateChatDlg(const CString& peerName, const CString& peerAddress, CChatServices* owner,
                    CSkinSettings* settings, CMessenger& messenger);
    ~CPrivateChatDlg() override;

    // Sends one line to the peer and shows it; the text is cut on a character
    // boundary to what a chat line carries.
    void SendText(const CString& text);

    CString GetPeerName() const { return m_strPeerName; }
    CString GetPeerAddress() const { return m_strPeerAddress; }
    int GetFontSize() const { return m_nFontSize; }
    CColourPicker* GetColourPicker() const { return m_pColourPicker; }
    // Lines dropped because they came from another address or were not chat lines.
    std::uint64_t GetDroppedCount() const;

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void LayoutControls() override;
    void OnCloseButton() override;
    // The window deletes itself later, from the event loop, possibly after the
    // messenger has gone: it stops listening here.
    void OnDestroy() override;
    void OnOK() override {}
    void OnCancel() override {}
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnChatLine(const CString& text, COLORREF colour, int fontSize) override;
    void OnChatLinesDropped(const CString& text) override;
    void OnFontMaximize();
    void OnFontMinimize();
    void ShowLine(const CString& name, const CString& text, COLORREF colour, int fontSize);

    CString m_strPeerName;
    CString m_strPeerAddress;
    CChatServices* m_pOwner;
    CSkinSettings* m_pSettings;
    CMessenger& m_messenger;
    bool m_bListening = true;
    int m_nFontSize = 20;
    COLORREF m_crFontColor = 0;

    std::unique_ptr<CDib> m_pButtonUp;
    std::unique_ptr<CDib> m_pButtonDown;
    std::unique_ptr<CDib> m_pButtonHover;
    CNewButton* m_pFontMaximize = nullptr;
    CNewButton* m_pFontMinimize = nullptr;
    CColourPicker* m_pColourPicker = nullptr;
};
