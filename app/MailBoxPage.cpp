/*
 * Shows one message box's stored messages and lets the user delete them. OnInitDialog builds the
 * list, the read-only body view and the Delete and Ok buttons, fills the list from the box's index
 * file and selects the newest row. A selection change reads the chosen message's body from the
 * box's files by its row number, which works because FillList adds rows in the index file's order.
 * Delete, from the button or the Delete key, removes the selected rows from the files and reads
 * the list again, so list and files never drift apart. Ok ends the owning sheet.
 */
#include "app/MailBoxPage.h"

#include "app/MailBoxSheet.h"
#include "app/ProgramIcon.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

constexpr int kPictureSize = 64;

} // namespace

// The box's file pair is chosen by the Layout, which is the only difference between the received
// and the sent page.
CMailBoxPage::CMailBoxPage(const Layout& layout, QWidget* sheet)
    : CXPropertyPage(layout.templateId, layout.captionId, sheet), m_layout(layout), m_files(layout.box)
{
}

CMailBoxPage::~CMailBoxPage() = default;

BOOL CMailBoxPage::OnInitDialog()
{
    // White behind every control of the page.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    // Setting the palette on the page passes white and black on to every child control that does
    // not set its own.
    setPalette(white);

    m_pList = new QTreeWidget(this);
    SetDlgCtrlID(m_pList, m_layout.listId);
    m_pList->setGeometry(5, 5, 455, 200);
    m_pList->setRootIsDecorated(false);
    m_pList->setItemsExpandable(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setAllColumnsShowFocus(true);
    // Several rows can be selected for one delete; whole rows are selected, never single cells.
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setFrameShape(QFrame::StyledPanel);
    m_pList->setFrameShadow(QFrame::Sunken);
    // The headers cannot be clicked or moved, so the rows stay in file order, the order that the
    // row numbers depend on.
    m_pList->header()->setSectionsClickable(false);
    m_pList->header()->setSectionsMovable(false);
    m_pList->header()->setStretchLastSection(false);
    m_pList->setHeaderLabels({ToQString(LoadString(m_layout.firstColumnId)),
                              ToQString(LoadString(IDS_MAILBOX_TITLE)), ToQString(LoadString(IDS_DATE))});
    m_pList->setColumnWidth(0, 100);
    m_pList->setColumnWidth(1, 200);
    m_pList->setColumnWidth(2, 130);
    if (m_layout.whiteList)
        PaintListWhite(m_pList);
    // The filter catches the Delete key in the list; see eventFilter.
    m_pList->installEventFilter(this);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });

    m_pText = new QPlainTextEdit(this);
    SetDlgCtrlID(m_pText, m_layout.textId);
    m_pText->setGeometry(10, 215, 177, 150);
    // Read only, but its text can be selected and copied.
    m_pText->setReadOnly(true);
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_pText->setFont(font());

    m_pDelete = CNewButton::CreateDialogButton(this, m_layout.deleteId, "Delete", 3, 250, 230);
    m_pOk = CNewButton::CreateDialogButton(this, IDOK, "Ok", 0, 330, 230);
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });

    FillList();
    // The newest message, selected and in view.
    SelectRow(m_pList->topLevelItemCount() - 1);
    m_pList->setFocus();
    return TRUE;
}

void CMailBoxPage::FillList()
{
    std::vector<BOXRECORD> records;
    // The list shows whatever records were read, even when reading failed partway.
    m_files.ReadIndex(records); // a failure is reported; the page shows what could be read
    // Signals are blocked while the list is cleared and refilled, so no selection change reads a
    // message from a half-built list.
    const QSignalBlocker quiet(m_pList);
    m_pList->clear();
    QList<QTreeWidgetItem*> rows;
    for (const BOXRECORD& record : records)
        rows.append(new QTreeWidgetItem(
            {ToQString(record.GetWho()), ToQString(record.GetTitle()), ToQString(record.GetDate())}));
    m_pList->addTopLevelItems(rows);
}

std::vector<int> CMailBoxPage::GetSelectedRows() const
{
    std::vector<int> rows;
    // The rows are walked in order, so the result comes out ascending.
    for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
        if (m_pList->topLevelItem(row)->isSelected())
            rows.push_back(row);
    }
    return rows;
}

void CMailBoxPage::SelectRow(int row)
{
    m_pList->clearSelection();
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    if (!item) {
        m_pText->clear();
        return;
    }
    // Making the row current and selected emits itemSelectionChanged, and OnSelectionChanged shows
    // that message's body.
    m_pList->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_pList->scrollToItem(item);
}

void CMailBoxPage::OnSelectionChanged()
{
    // The row the user selected last: the current one when it is selected,
    // else the last of the selection.
    int row = -1;
    // After a Ctrl-click that deselects a row, the current row is no longer selected, so the last
    // selected row is used instead.
    QTreeWidgetItem* current = m_pList->currentItem();
    if (current && current->isSelected()) {
        row = m_pList->indexOfTopLevelItem(current);
    } else {
        const std::vector<int> selected = GetSelectedRows();
        if (!selected.empty())
            row = selected.back();
    }
    BOXRECORD record;
    CString body;
    // The row number is the message's place in the box's files; an unreadable message leaves the
    // view empty instead of showing old text.
    if (row >= 0 && m_files.ReadMessage(row, record, body))
        m_pText->setPlainText(ToQString(body));
    else
        m_pText->clear();
}

void CMailBoxPage::OnDelete()
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty())
        return;
    // Deletion goes through the file object; the list is then rebuilt from the files, not edited
    // in place.
    m_files.DeleteMessages(rows); // a failure is reported; the list shows what remains
    m_pText->clear();
    FillList();
    // The row to select depends on the first deleted row and the number of rows left; the returned
    // row is selected and its body shown.
    SelectRow(CMessageBoxFiles::SelectionAfterDelete(rows.front(), m_pList->topLevelItemCount()));
    m_pList->setFocus();
}

void CMailBoxPage::OnOK()
{
    // Without SetOwner, Ok does nothing.
    if (m_pOwner)
        m_pOwner->EndDialog(IDOK);
}

void CMailBoxPage::paintEvent(QPaintEvent* event)
{
    // The picture is drawn after the base page has painted, so it lies on top of the page's
    // background.
    CXPropertyPage::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(kPictureLeft, kPictureTop, LoadProgramIcon().pixmap(kPictureSize, kPictureSize));
}

bool CMailBoxPage::eventFilter(QObject* watched, QEvent* event)
{
    // Delete in the list deletes the selected messages; the key goes no further.
    if (watched == m_pList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnDelete();
        return true;
    }
    return CXPropertyPage::eventFilter(watched, event);
}
