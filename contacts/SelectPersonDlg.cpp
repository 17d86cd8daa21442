/*
 * Moves address-book members between a candidates box on the left and a members box on the right.
 * OnInitDialog copies both input vectors into m_records and gives each list entry its record's
 * index as Qt::UserRole data. It labels names that occur more than once with addresses from
 * m_addressOf. Move transfers the selected entries and keeps m_leftOrder, m_rightOrder and
 * m_movedIn in step, and OnOK rebuilds m_candidates, m_members and m_nLastAdded from them.
 * OnCreate must have made the boxes before OnInitDialog fills them.
 */
#include "contacts/SelectPersonDlg.h"

#include "contacts/EditorLook.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A move takes at most this many selected entries at a time.
constexpr int kMaxMoved = 100;

constexpr int kArrowWidth = 40;
constexpr int kArrowHeight = 22;

// An arrow button's picture in the default skin's blues: a raised face with a
// dark arrow, or, pressed, a darker face with the arrow one pixel down and
// right. pointsRight chooses the direction.
QImage ArrowPicture(bool pointsRight, bool pressed)
{
    QImage image(kArrowWidth, kArrowHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset centres the one-pixel antialiased border on pixel rows instead of
    // smearing it over two.
    const QRectF face(0.5, 0.5, kArrowWidth - 1, kArrowHeight - 1);
    painter.setPen(QColor(107, 165, 198));
    painter.setBrush(pressed ? QColor(181, 214, 231) : QColor(231, 243, 249));
    painter.drawRoundedRect(face, 3, 3);
    const qreal shift = pressed ? 1 : 0;
    const qreal middle = kArrowHeight / 2.0 + shift;
    // Both directions are mirrored about x 20, half the width: right has tip 27, head base 19,
    // shaft from 11; left has tip 13, base 21, shaft to 29. The head spans middle ±6, so 5..17
    // unpressed, and the shaft middle ±2.
    const qreal tip = pointsRight ? 27 + shift : 13 + shift;
    const qreal base = pointsRight ? 19 + shift : 21 + shift;
    const qreal tail = pointsRight ? 11 + shift : 29 + shift;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(33, 82, 115));
    painter.drawPolygon(
        QPolygonF{QPointF(tip, middle), QPointF(base, middle - 6), QPointF(base, middle + 6)});
    // min and abs let one rectangle serve either direction: x 11 width 8 pointing right, x 21
    // width 8 pointing left.
    painter.drawRect(QRectF(std::min(base, tail), middle - 2, std::abs(base - tail), 4));
    return image;
}

} // namespace

CSelectPersonDlg::CSelectPersonDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CSelectPersonDlg::~CSelectPersonDlg() = default;

int CSelectPersonDlg::OnCreate()
{
    setFixedSize(360, 250);
    PaintWindowWhite(this);
    const auto box = [this](int id, int x) {
        auto* list = new QListWidget(this);
        SetDlgCtrlID(list, id);
        list->setGeometry(x, 30, 140, 180);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSortingEnabled(true);
        return list;
    };
    (new QLabel(ToQString(LoadString(IDS_ADDRESS_BOOK)), this))->setGeometry(10, 8, 140, 20);
    (new QLabel(ToQString(LoadString(IDS_GROUP_ITEMS)), this))->setGeometry(210, 8, 140, 20);
    m_pLeft = box(IDC_CANDIDATES, 10);
    m_pRight = box(IDC_MEMBERS, 210);
    // The arrow buttons show pictures, drawn here as the buddy status icons
    // are, so that every skin has them.
    m_arrows = {CDib(ArrowPicture(true, false)), CDib(ArrowPicture(true, true)),
                CDib(ArrowPicture(false, false)), CDib(ArrowPicture(false, true))};
    const auto arrow = [this](int id, int top, const CDib& up, const CDib& down) {
        auto* button = new CNewButton(this);
        SetDlgCtrlID(button, id);
        button->SetImages(&up, &down, &up, nullptr, kArrowWidth, kArrowHeight, 0, 0, 0, -1);
        button->setGeometry(160, top, kArrowWidth, kArrowHeight);
        return button;
    };
    CNewButton* right = arrow(IDC_TO_RIGHT, 90, m_arrows[0], m_arrows[1]);
    CNewButton* left = arrow(IDC_TO_LEFT, 125, m_arrows[2], m_arrows[3]);
    connect(right, &QPushButton::clicked, this, [this] { Move(m_pLeft, m_pRight); });
    connect(left, &QPushButton::clicked, this, [this] { Move(m_pRight, m_pLeft); });
    // A double click moves the whole current selection, not only the clicked entry.
    connect(m_pLeft, &QListWidget::itemDoubleClicked, this, [this] { Move(m_pLeft, m_pRight); });
    connect(m_pRight, &QListWidget::itemDoubleClicked, this, [this] { Move(m_pRight, m_pLeft); });

    CNewButton* ok = MakeSkinnedButton(this, IDOK, "Ok", 0, 220, 222);
    CNewButton* cancel = MakeSkinnedButton(this, IDCANCEL, "Cancel", 1, 290, 222);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    return 0;
}

BOOL CSelectPersonDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_SELECT_ITEM));
    m_records.clear();
    // Counting over both boxes means a name held by one candidate and one member gets addresses in
    // both boxes; an empty address leaves the bare name.
    std::map<CString, int> persons; // how many entries of both boxes have each name
    for (const auto* records : {&m_candidates, &m_members}) {
        for (const ADDRMEMBER& record : *records)
            ++persons[record.GetName()];
    }
    const auto fill = [this, &persons](QListWidget* list, const std::vector<ADDRMEMBER>& records) {
        for (const ADDRMEMBER& record : records) {
            CString label = record.GetName();
            if (persons[label] > 1 && m_addressOf) {
                const CString address = m_addressOf(record.personIndex);
                if (!address.IsEmpty())
                    label += " (" + address + ")";
            }
            auto* entry = new QListWidgetItem(ToQString(label));
            // The index is taken before push_back, so it equals the record's position: candidates
            // get 0..n-1, members n onward.
            entry->setData(Qt::UserRole, static_cast<int>(m_records.size()));
            m_records.push_back(record);
            list->addItem(entry);
        }
    };
    fill(m_pLeft, m_candidates);
    fill(m_pRight, m_members);
    m_leftOrder.clear();
    m_rightOrder.clear();
    // Every record starts unmoved in the box it came from.
    m_movedIn.assign(m_records.size(), false);
    for (std::size_t i = 0; i < m_records.size(); ++i)
        (i < m_candidates.size() ? m_leftOrder : m_rightOrder).push_back(static_cast<int>(i));
    return TRUE;
}

void CSelectPersonDlg::Move(QListWidget* from, QListWidget* to)
{
    // Taken in the order the box shows them.
    QList<QListWidgetItem*> selected;
    for (int row = 0; row < from->count() && selected.size() < kMaxMoved; ++row)
        if (from->item(row)->isSelected())
            selected.push_back(from->item(row));
    // Only the two boxes are passed, so pointer identity picks the order vectors.
    std::vector<int>& fromOrder = from == m_pRight ? m_rightOrder : m_leftOrder;
    std::vector<int>& toOrder = to == m_pRight ? m_rightOrder : m_leftOrder;
    to->clearSelection();
    for (QListWidgetItem* entry : selected) {
        // The row is looked up again each time because earlier takes shift the rows; the taken
        // entry is reinserted in the target's sorted place.
        QListWidgetItem* moved = from->takeItem(from->row(entry));
        to->addItem(moved);
        moved->setSelected(true);
        // The boxes show names sorted; the records keep the order in which
        // they came, so that a group's new members follow its old ones.
        const int index = moved->data(Qt::UserRole).toInt();
        // For example, with left {0,1,2} and right {3,4}, moving record 1 gives left {0,2} and
        // right {3,4,1}.
        fromOrder.erase(std::remove(fromOrder.begin(), fromOrder.end(), index), fromOrder.end());
        toOrder.push_back(index);
        // A move back to the left clears the flag, so it marks only records whose latest move was
        // into the right box.
        m_movedIn[static_cast<std::size_t>(index)] = to == m_pRight;
    }
}

void CSelectPersonDlg::OnOK()
{
    // Those moved in follow the group's own, so the last of them is the one
    // added last.
    const auto read = [this](const std::vector<int>& order, std::vector<ADDRMEMBER>& records, bool members) {
        records.clear();
        for (const int index : order) {
            if (members && m_movedIn[static_cast<std::size_t>(index)])
                m_nLastAdded = static_cast<int>(records.size());
            records.push_back(m_records[static_cast<std::size_t>(index)]);
        }
    };
    // Stays -1 when no record was moved into the members.
    m_nLastAdded = -1;
    read(m_leftOrder, m_candidates, false);
    read(m_rightOrder, m_members, true);
    EndDialog(IDOK);
}
