/*
 * Builds the buddy pickers' two-column check-box list. SetRows fills it with unchecked rows whose
 * picture and stored role tell a person from a buddy, activating a row toggles its box, and
 * GetPicks reads back the checked rows as name and IP pairs without repeats. One helper draws both
 * the person and the buddy pictures at run time, each in its own pair of colours.
 */
#include "buddy/BuddyPickList.h"

#include "controls/FitColumns.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// A 16 x 16 head and shoulders in the given colours.
QIcon Figure(const QColor& fill, const QColor& edge)
{
    // The pixmap is filled with transparency first, so only the drawn head and shoulders show
    // against any row background.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    // The half-pixel offsets put the 1-pixel outline on pixel centres, so antialiasing keeps it
    // sharp.
    painter.drawEllipse(QRectF(4.5, 1.5, 7, 7));
    painter.drawRoundedRect(QRectF(1.5, 9.5, 13, 6), 3, 3);
    return QIcon(picture);
}

} // namespace

CBuddyPickList::CBuddyPickList(QWidget* parent, int id) : QTreeWidget(parent)
{
    SetDlgCtrlID(this, id);
    setColumnCount(2);
    setHeaderLabels({ToQString(LoadString(IDS_NAME)), ToQString(LoadString(IDS_IP_ADDRESS))});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(16, 16));
    header()->setSectionsClickable(false);
    // The columns fitted to their texts within the list's width.
    KeepColumnsFitted(this);
    PaintListWhite(this);
    // Activation toggles the check box in column 0; a click on the box itself needs no handler,
    // because the rows are made user-checkable.
    connect(this, &QTreeWidget::itemActivated, this, [](QTreeWidgetItem* row) {
        row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

CBuddyPickList::~CBuddyPickList() = default;

QIcon CBuddyPickList::PersonIcon()
{
    return Figure(QColor(107, 148, 173), QColor(49, 82, 107));
}

QIcon CBuddyPickList::BuddyIcon()
{
    return Figure(QColor(99, 190, 99), QColor(33, 107, 33));
}

void CBuddyPickList::SetRows(const std::vector<CBuddyPickRows::Row>& rows)
{
    clear();
    // Each icon is drawn once per fill, not once per row.
    const QIcon person = PersonIcon();
    const QIcon buddy = BuddyIcon();
    for (const CBuddyPickRows::Row& row : rows) {
        auto* item = new QTreeWidgetItem({ToQString(row.name), ToQString(row.ip)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Any image value other than 1 shows the person picture, and the raw value is still kept
        // under UserRole.
        item->setIcon(0, row.image == 1 ? buddy : person);
        item->setData(0, Qt::UserRole, row.image);
        addTopLevelItem(item);
    }
}

std::vector<BUDDYPICK> CBuddyPickList::GetPicks() const
{
    std::vector<BUDDYPICK> picks;
    // Rows are walked top to bottom, so the picks keep row order; each pick is compared with every
    // pick kept before it.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = topLevelItem(i);
        if (row->checkState(0) != Qt::Checked)
            continue;
        BUDDYPICK pick{FromQString(row->text(0)), FromQString(row->text(1))};
        // One person may be offered twice (from the address book and as a
        // buddy); checked twice it is still picked once.
        const bool seen = std::any_of(picks.begin(), picks.end(), [&pick](const BUDDYPICK& earlier) {
            return earlier.name == pick.name && earlier.ip == pick.ip;
        });
        if (!seen)
            picks.push_back(std::move(pick));
    }
    return picks;
}
