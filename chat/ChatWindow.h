#pragma once

#include "controls/ResizingDlg.h"
#include "platform/base/Color.h"

class CColorEdit;
class CColorStatic;
class CRichEditEx;
class QPainter;

// What the two chat windows share: a resizable skinned frame shown modeless,
// the transcript inside a ring, and the banner and the input line under it.
// The ring and the band behind the input line are drawn in the window's own
// band colour.
class CChatWindow : public CResizingDlg
{
    Q_OBJECT

public:
    // Builds and shows the window modeless; it deletes itself once destroyed.
    BOOL Create();

    CRichEditEx* GetTranscript() const { return m_pTranscript; }
    CColorEdit* GetInput() const { return m_pInput; }

    // Records where the window stands now.
    void Reposition() override;

protected:
    explicit CChatWindow(COLORREF band);

    // For OnCreate, in the order the controls take the focus.
    void CreateTranscript(int id);
    void CreateBanner(int id);
    void CreateInput(int id);
    // The transcript's background colour.
    void SetTranscriptBackground(COLORREF colour);
    // A ring round the transcript, 11 pixels out.
    void DrawTranscriptRing(QPainter& painter) const;

    const COLORREF m_crBand;
    CRichEditEx* m_pTranscript = nullptr;
    CColorStatic* m_pBanner = nullptr;
    CColorEdit* m_pInput = nullptr;
};
