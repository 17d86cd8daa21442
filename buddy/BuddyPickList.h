#pragma once

#include "contactscore/BuddyPickRows.h"
#include "contactscore/BuddyRecord.h"

#include <QTreeWidget>

#include <vector>

// The check-box list of the buddy pickers: two columns, name and IP address,
// each as wide as its widest text,
// a picture telling an address-book person (0) from a buddy (1), rows in the
// order given. Activating a row (a double click, Enter) toggles its box, as
// a click on the box or Space does.
class CBuddyPickList : public QTreeWidget
{
    Q_OBJECT

public:
    CBuddyPickList(QWidget* parent, int id);
    ~CBuddyPickList() override;

    void SetRows(const std::vector<CBuddyPickRows::Row>& rows);
    // The checked rows, in row order; a name and IP checked twice is picked once.
    std::vector<BUDDYPICK> GetPicks() const;

    static QIcon PersonIcon();
    static QIcon BuddyIcon();
};
