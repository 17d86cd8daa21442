#pragma once

#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <QCursor>
#include <QLabel>

// A text that is a link: coloured, underlined when asked, a hand cursor, a
// tooltip showing its address, hover and focus colours, and Space to follow
// it. Its static GotoURL opens an address or a document with the desktop's
// handler and is used on its own by the windows that have link buttons.
class CHyperLink : public QLabel
{
    Q_OBJECT

public:
    // Link style bits.
    static constexpr DWORD StyleUnderline = 0x0001;
    static constexpr DWORD StyleUseHover = 0x0002;
    static constexpr DWORD StyleSizeToFit = 0x0004;
    static constexpr DWORD StyleDownClick = 0x0008;
    static constexpr DWORD StyleGetFocusOnClick = 0x0010;
    static constexpr DWORD StyleNoHandCursor = 0x0020;
    static constexpr DWORD StyleNoActiveColour = 0x0040;
    // A hover colour that stands for the desktop's highlight colour.
    static constexpr COLORREF kHighlightColour = 0xFFFFFFFF;

    struct Colours
    {
        COLORREF link;
        COLORREF focus;
        COLORREF visited;
        COLORREF hover;
    };

    explicit CHyperLink(QWidget* parent = nullptr);
    ~CHyperLink() override;

    // Setting the address refits the link and shows the address as its tip;
    // an empty text shows the address, an empty address follows the text.
    void SetURL(const CString& url);
    CString GetURL() const { return m_strURL; }
    void SetWindowText(const CString& text);
    void SetFont(const QFont& font);

    // Shared by every link.
    static void SetColours(COLORREF link, COLORREF focus, COLORREF visited,
                           COLORREF hover = kHighlightColour);
    static void SetColours(const Colours& colours);
    static Colours GetColours();
    static void SetLinkCursor(const QCursor& cursor);
    static QCursor GetLinkCursor();

    void SetVisited(bool visited = true);
    bool GetVisited() const { return m_bVisited; }

    // Refuses (false) when remove and add share a bit. With apply, the font
    // follows a change of StyleUnderline, the size an added StyleSizeToFit
    // and the colour a removed StyleUseHover.
    bool ModifyLinkStyle(DWORD remove, DWORD add, bool apply = true);
    DWORD GetLinkStyle() const { return m_dwStyle; }

    // The colour the text has now.
    COLORREF GetCurrentColour() const;

    // What GotoURL gives when it fails.
    static constexpr int kFileNotFound = 2;
    static constexpr int kNoAssociation = 31;

    // Opens address with the desktop's handler as one argument; a local
    // path opens as a file. Greater than 32 on success; otherwise
    // kFileNotFound (a local file that does not exist) or kNoAssociation
    // (nothing took the address). The show command is the window state a
    // desktop handler would be asked for; the desktop chooses its own here.
    static int GotoURL(const CString& address, int showCommand);
    // The text shown when address cannot be opened, for a GotoURL failure:
    // a missing file, or no web browser (for a web address) or no program
    // (for a file, named by its path) set up to open it.
    static CString GetErrorText(int code, const CString& address);
    // Tells the user, in a box over parent, why address could not be opened.
    static void ReportError(QWidget* parent, int code, const CString& address);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FollowLink();
    void ApplyFont();
    void ApplyColour();
    void ApplyCursor();
    void PositionWindow();

    CString m_strURL;
    DWORD m_dwStyle = StyleUnderline | StyleSizeToFit | StyleGetFocusOnClick;
    bool m_bOverControl = false;
    bool m_bPressed = false;
    bool m_bVisited = false;
};
