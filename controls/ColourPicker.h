#pragma once

#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <QPushButton>

class CUserMessageTarget;

// Notifications of a colour picker to its parent, sent with the colour as
// wParam and the picker's control number as lParam.
inline constexpr UINT CPN_SELCHANGE = WM_USER + 1001;    // the pop-up's hot colour changed
inline constexpr UINT CPN_DROPDOWN = WM_USER + 1002;     // the pop-up opened
inline constexpr UINT CPN_CLOSEUP = WM_USER + 1003;      // the pop-up closed
inline constexpr UINT CPN_SELENDOK = WM_USER + 1004;     // a colour was chosen
inline constexpr UINT CPN_SELENDCANCEL = WM_USER + 1005; // the choice was cancelled

// Marks "no colour of its own": the picker shows the button face, the text is black.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// A button that shows a colour; a click drops down a grid of 40 named colours
// (CColourPopup) with an optional "Automatic" entry above and "More Colours..."
// below. The colour shown changes only when a choice is accepted.
class CColourPicker : public QPushButton
{
    Q_OBJECT

public:
    explicit CColourPicker(QWidget* parent = nullptr);

    // The colour shown and edited (the background colour).
    COLORREF GetColour() const { return m_crColourBk; }
    void SetColour(COLORREF colour);
    COLORREF GetBkColour() const { return m_crColourBk; }
    void SetBkColour(COLORREF colour);
    // The colour of the caption.
    COLORREF GetTextColour() const { return m_crColourText; }
    void SetTextColour(COLORREF colour);

    // An empty text leaves its entry out of the pop-up; null sets it empty.
    void SetDefaultText(const char* text);
    void SetCustomText(const char* text);
    CString GetDefaultText() const { return m_strDefaultText; }
    CString GetCustomText() const { return m_strCustomText; }

    BOOL IsActive() const { return m_bActive; }
    // The open pop-up, else null.
    class CColourPopup* GetPopup() const { return m_pPopup; }

    // Drops the pop-up down below the button, as a click does.
    void DropDown();

    // From the pop-up.
    void OnSelChange(COLORREF colour);
    void OnSelEndOK(COLORREF colour);
    void OnSelEndCancel(COLORREF colour);

    // Whom the notifications go to; by default the nearest enclosing window
    // that takes user messages.
    void SetNotifyTarget(CUserMessageTarget* target) { m_pTarget = target; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Notify(UINT message, COLORREF colour);
    CUserMessageTarget* Target() const;

    COLORREF m_crColourBk;
    COLORREF m_crColourText;
    BOOL m_bActive = FALSE;
    CString m_strDefaultText = "Automatic";
    CString m_strCustomText = "More Colours...";
    class CColourPopup* m_pPopup = nullptr;
    CUserMessageTarget* m_pTarget = nullptr;
};

// Data exchange of a picker's colour: saving reads it, loading sets it.
void DDX_ColourPicker(bool saveAndValidate, CColourPicker* picker, COLORREF& colour);
