#pragma once

#include "controls/Dib.h"
#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/ui/Rect.h"
#include "services/SkinInfo.h"

// The current skin, read once per skin change and shared by every window: what
// its description file (".skn") says and the pictures of its folder.
//
// A description file is text, CR LF or LF. A line that is exactly one of the
// tags ("[Version]", "[Title  ]" with two blanks, "[Directory]",
// "[CheckColor]", "[TimeColor]", "[FromColor]", "[ToColor]", "[LinkPos]",
// "[LinkURL]") is followed by its value line; every other line is ignored and
// a later tag overrides an earlier one. Colours are "%3d %3d %3d" (red, green,
// blue), the link place "%3d %3d %3d %3d" (left, top, right, bottom). In the
// folder, "\" separates folders as "/" does.
class CSkinFile
{
public:
    // Where the send window's link button stands when the skin does not say.
    static constexpr CRect kDefaultLinkRect{340, 105, 391, 150};

    // Reads the description file and the pictures of skinDirectory. What is
    // missing (an unreadable description file, a picture, a colour key) is
    // reported in one message box naming the files; a missing picture stays
    // an empty CDib. Missing link keys are no fault: the link button stands
    // at kDefaultLinkRect and the link address of the skin before stays. True
    // when nothing was missing.
    bool Load(const CString& descriptionFilePath, const CString& skinDirectory);

    // Fills info from a description file, as the skin chooser lists skins:
    // version "3.0", directory the program directory's "Skin/Default/" and
    // black colours unless the file says otherwise. A file error is shown
    // with the sentence for its cause; the record keeps what was read.
    static void ReadSkinFile(const CString& path, SKININFO& info);

    // Whether a skin may be taken: its description file must name its folder
    // ("[Directory]"), and info.directory must be a folder inside the program
    // directory's "Skin/" (relative, without ".." leading out, not reached
    // through a link pointing elsewhere). On refusal, reason says why in a
    // sentence for the user.
    static bool CheckSkinDirectory(const CString& descriptionFilePath, const SKININFO& info, CString& reason);

    const CString& GetSkinFile() const { return m_strSkinFile; }
    const CString& GetSkinDirectory() const { return m_strSkinDirectory; }
    const SKININFO& GetInfo() const { return m_info; }
    COLORREF GetCheckColor() const { return m_info.check; }
    COLORREF GetTimeColor() const { return m_info.time; }
    COLORREF GetFromColor() const { return m_info.from; }
    COLORREF GetToColor() const { return m_info.to; }
    CRect GetLinkRect() const { return m_rcLink; }
    const CString& GetLinkURL() const { return m_strLinkURL; }

    // The pictures; never null, and at the same address for the life of this
    // object, so a button may keep them across skin changes.
    const CDib* GetButtonUpImage() const { return &m_buttonUp; }
    const CDib* GetButtonDownImage() const { return &m_buttonDown; }
    const CDib* GetButtonHoverImage() const { return &m_buttonHover; }
    const CDib* GetStampButtonImage() const { return &m_stampButton; }
    const CDib* GetLinkButtonImage() const { return &m_linkButton; }
    const CDib* GetSendBackground() const { return &m_sendBackground; }
    const CDib* GetReceiveBackground() const { return &m_receiveBackground; }

private:
    CString m_strSkinFile;
    CString m_strSkinDirectory;
    SKININFO m_info;
    CRect m_rcLink = kDefaultLinkRect;
    CString m_strLinkURL;
    CDib m_buttonUp;
    CDib m_buttonDown;
    CDib m_buttonHover;
    CDib m_stampButton;
    CDib m_linkButton;
    CDib m_sendBackground;
    CDib m_receiveBackground;
};
