#pragma once

#include "platform/base/String.h"

#include <QDialog>

#include <vector>

class QListWidget;

// Asked when a recipient name is found more than once in the address book:
// lists every person of that name with the address it is reached by and
// returns the row the user picks.
class CSelectDuplicatedPerson : public QDialog
{
    Q_OBJECT

public:
    explicit CSelectDuplicatedPerson(QWidget* parent = nullptr);
    ~CSelectDuplicatedPerson() override;

    // Before exec: the names and addresses, one row each, in file order.
    void SetPersons(const std::vector<CString>& names, const std::vector<CString>& addresses);
    // The row chosen, after exec returned Accepted; -1 when none was.
    int GetSelected() const { return m_nSelected; }
    QListWidget* GetList() const { return m_pList; }

public slots:
    void accept() override;

private:
    QListWidget* m_pList = nullptr;
    int m_nSelected = -1;
};
