#pragma once

#include "platform/base/Types.h"

#include <QComboBox>

// The recipient box: an editable combo box that completes typed text from
// its list. Typing selects the first entry that begins with the text (case
// ignored) and highlights the completed rest, so the next key replaces it;
// Delete and Backspace never complete. Its drop-down list is 200 x 170.
class CNewComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CNewComboBox(QWidget* parent = nullptr);

    void showPopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEditUpdate(const QString& text);

    BOOL m_bResizeList = TRUE;
    BOOL m_bComplete = FALSE;
    QRect m_rcList;
};
