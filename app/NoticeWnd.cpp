#include "app/NoticeWnd.h"

#include "platform/ui/QtString.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CNoticeWnd::CNoticeWnd(QWidget* parent, const CString& text) : QDialog(parent), m_strText(text)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowModality(Qt::NonModal);
    auto* layout = new QVBoxLayout(this);
    m_pLabel = new QLabel(this);
    m_pLabel->setWordWrap(true);
    layout->addWidget(m_pLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    m_pLabel->setText(ToQString(GetShownText()));
}

void CNoticeWnd::Repeat()
{
    ++m_nCount;
    m_pLabel->setText(ToQString(GetShownText()));
}

CString CNoticeWnd::GetShownText() const
{
    if (m_nCount == 1)
        return m_strText;
    return m_strText + StringFormat(" (%d)", m_nCount);
}
