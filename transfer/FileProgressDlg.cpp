#include "transfer/FileProgressDlg.h"

#include "controls/GradientProgressCtrl.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kBarFirstId = 4123;
constexpr int kLabelFirstId = 5123;

} // namespace

CFileProgressDlg::CFileProgressDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQString(LoadString(IDS_FILE_SENDING)));
    PaintWindowWhite(this);
    // Cells of the larger button strips: 0 "Ok", 3 "Cancel".
    m_pOk = CNewButton::CreateLargeDialogButton(this, IDOK, "Ok", 0, 84, 10);
    m_pCancel = CNewButton::CreateLargeDialogButton(this, IDCANCEL, "Cancel", 3, 164, 10);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancelButton(); });
    setGeometry(100, 130, kWidth, 75);
    PlaceButtons();
    SetDone(false);
}

void CFileProgressDlg::PlaceButtons()
{
    const int top = static_cast<int>(m_rows.size()) * kRowHeight + 5 + 5;
    m_pOk->setGeometry(84, top, 60, 25);
    m_pCancel->setGeometry(164, top, 60, 25);
}

void CFileProgressDlg::AddTransfer(const CString& name, const CString& address, int total)
{
    const int index = static_cast<int>(m_rows.size());
    const int top = 5 + index * kRowHeight;
    Row row;
    row.name = name;
    row.address = address;
    row.bar = new CGradientProgressCtrl(this);
    row.bar->setObjectName(QString::number(kBarFirstId + index));
    row.bar->setGeometry(85, top, 200, 15);
    row.bar->SetRange(0, total);
    row.bar->SetStartColour(0xFFFFC0);
    row.bar->SetEndColour(0xFF0000);
    row.bar->show();
    row.label = new QLabel(this);
    row.label->setObjectName(QString::number(kLabelFirstId + index));
    row.label->setGeometry(5, top, 75, 15);
    row.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A name wider than its place ends in "..." and shows whole as a tip.
    row.label->setText(row.label->fontMetrics().elidedText(ToQString(name), Qt::ElideRight, 75));
    row.label->setToolTip(ToQString(name));
    row.label->show();
    m_rows.push_back(row);
    m_nTotal = total;
    resize(kWidth, (index + 2) * kRowHeight + 40);
    PlaceButtons();
}

CString CFileProgressDlg::GetAddress(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_rows[row].address : CString();
}

void CFileProgressDlg::SetPos(int row, int pos)
{
    if (row >= 0 && row < GetRowCount())
        m_rows[row].bar->SetPos(std::clamp(pos, 0, m_nTotal));
}

int CFileProgressDlg::GetPos(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_rows[row].bar->GetPos() : 0;
}

void CFileProgressDlg::EndFile(int row)
{
    SetPos(row, m_nTotal);
    // The sender's end and the connection's closing come from two threads, in
    // either order: a row judged on its closing before the end came is judged
    // again now that its bar stands full.
    if (GetState(row) != kInProgress)
        MarkDone(row);
}

void CFileProgressDlg::SetDone(bool done)
{
    m_bBusy = !done;
    m_pOk->setEnabled(done);
    m_pCancel->setEnabled(!done);
}

void CFileProgressDlg::MarkDone(int row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    m_rows[row].state = m_rows[row].bar->GetPos() >= m_nTotal ? kComplete : kFailed;
    update();
}

CFileProgressDlg::RowState CFileProgressDlg::GetState(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_rows[row].state : kInProgress;
}

bool CFileProgressDlg::IsAllOk() const
{
    return std::none_of(m_rows.begin(), m_rows.end(), [](const Row& row) { return row.state == kFailed; });
}

void CFileProgressDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // Each bar sits in a thin frame, so an empty one still reads as a bar.
    painter.setPen(QColor(120, 130, 145));
    for (const Row& row : m_rows)
        painter.drawRect(row.bar->geometry().adjusted(-1, -1, 0, 0));
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < GetRowCount(); ++i) {
        const QRect mark(292, i * kRowHeight + 5, 14, 14);
        if (m_rows[i].state == kComplete) {
            painter.setPen(QPen(QColor(0, 150, 0), 2));
            painter.drawLine(mark.left() + 2, mark.center().y(), mark.center().x(), mark.bottom() - 2);
            painter.drawLine(mark.center().x(), mark.bottom() - 2, mark.right() - 1, mark.top() + 2);
        } else if (m_rows[i].state == kFailed) {
            painter.setPen(QPen(QColor(200, 0, 0), 2));
            painter.drawLine(mark.topLeft() + QPoint(2, 2), mark.bottomRight() - QPoint(2, 2));
            painter.drawLine(mark.topRight() + QPoint(-2, 2), mark.bottomLeft() + QPoint(2, -2));
        }
    }
}

void CFileProgressDlg::OnOk()
{
    if (m_onClose)
        m_onClose();
}

void CFileProgressDlg::OnCancelButton()
{
    if (!m_bBusy)
        return;
    if (GetPrompt().MessageBox(this, LoadString(IDS_STOP_SENDING), "", MB_OKCANCEL | MB_ICONSTOP) == IDOK)
        Stop();
}

void CFileProgressDlg::Stop()
{
    if (m_bBusy && m_onStop)
        m_onStop();
}

void CFileProgressDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}

void CFileProgressDlg::reject()
{
    // The close box and Escape ask as "Cancel" does while the send runs, and
    // are "Ok" after it: the window never just hides, so a running send can
    // always be stopped from it.
    if (m_bBusy)
        OnCancelButton();
    else
        OnOk();
}

bool CFileProgressDlg::event(QEvent* event)
{
    // Dragged by its body, as by a caption.
    return m_drag.DragByBody(*event) || QDialog::event(event);
}
