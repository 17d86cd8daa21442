#include "contacts/SelectPersonDlg.h"

#include "contacts/EditorLook.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/StringTable.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <map>

namespace {

constexpr UINT IDS_ADDRESS_BOOK = 1172;
constexpr UINT IDS_SELECT_ITEM = 1173;
constexpr UINT IDS_GROUP_ITEMS = 1174;
// A move takes at most this many selected entries at a time.
constexpr int kMaxMoved = 100;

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
    auto* right = new QPushButton(QStringLiteral(">>"), this);
    SetDlgCtrlID(right, IDC_TO_RIGHT);
    right->setGeometry(160, 90, 40, 22);
    auto* left = new QPushButton(QStringLiteral("<<"), this);
    SetDlgCtrlID(left, IDC_TO_LEFT);
    left->setGeometry(160, 125, 40, 22);
    connect(right, &QPushButton::clicked, this, [this] { Move(m_pLeft, m_pRight); });
    connect(left, &QPushButton::clicked, this, [this] { Move(m_pRight, m_pLeft); });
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
            entry->setData(Qt::UserRole, static_cast<int>(m_records.size()));
            m_records.push_back(record);
            list->addItem(entry);
        }
    };
    fill(m_pLeft, m_candidates);
    fill(m_pRight, m_members);
    return TRUE;
}

void CSelectPersonDlg::Move(QListWidget* from, QListWidget* to)
{
    QList<QListWidgetItem*> selected = from->selectedItems();
    if (selected.size() > kMaxMoved)
        selected = selected.mid(0, kMaxMoved);
    to->clearSelection();
    for (QListWidgetItem* entry : selected) {
        QListWidgetItem* moved = from->takeItem(from->row(entry));
        to->addItem(moved);
        moved->setSelected(true);
        if (to == m_pRight)
            m_nLastMoved = moved->data(Qt::UserRole).toInt();
    }
}

void CSelectPersonDlg::OnOK()
{
    const auto read = [this](QListWidget* list, std::vector<ADDRMEMBER>& records) {
        records.clear();
        for (int i = 0; i < list->count(); ++i) {
            const int index = list->item(i)->data(Qt::UserRole).toInt();
            if (index == m_nLastMoved && list == m_pRight)
                m_nLastAdded = static_cast<int>(records.size());
            records.push_back(m_records[index]);
        }
    };
    m_nLastAdded = -1;
    read(m_pLeft, m_candidates);
    read(m_pRight, m_members);
    EndDialog(IDOK);
}
