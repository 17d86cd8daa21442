#pragma once

#include "controls/XPropertyPage.h"
#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/uicore/UserMessageTarget.h"

#include <array>

class CColourPicker;
class CWspSettings;

// The options sheet's "Color" page: the send window's title and body text and
// backgrounds, and the chat window's text and background. Each colour is a
// colour picker: a click drops down its grid of named colours and "More
// Colours...". When a picker's choice is accepted the page reads all six back.
class CColorPage : public CXPropertyPage, public CUserMessageTarget
{
    Q_OBJECT

public:
    enum Colour
    {
        titleText,
        bodyText,
        titleBackground,
        bodyBackground,
        chatText,
        chatBackground,
        colourCount
    };
    static constexpr std::array<int, colourCount> kPickerIds = {1145, 227, 1146, 228, 1151, 1152};

    explicit CColorPage(QWidget* sheet);

    void Load(const CWspSettings& settings);
    // Writes each colour chosen here as "%d %d %d" (red, green, blue); a
    // colour not chosen again keeps its stored text.
    void Store(CWspSettings& settings) const;

    COLORREF GetColor(Colour which) const { return m_colors[which]; }
    CColourPicker* GetPicker(Colour which) const { return m_pickers[which]; }

protected:
    BOOL OnInitDialog() override;

private:
    // A picker's choice was accepted: the six colours are read back.
    void OnSelEndOK();

    std::array<COLORREF, colourCount> m_colors{};
    std::array<CString, colourCount> m_stored;
    std::array<bool, colourCount> m_chosen{};
    std::array<CColourPicker*, colourCount> m_pickers{};
};
