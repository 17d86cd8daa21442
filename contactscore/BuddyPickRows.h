#pragma once

#include "platform/base/String.h"

#include <vector>

// The rows the buddy pickers offer, read from the address book and the buddy
// files. An address-book person is offered only when it is reached by IP
// address (its IP row is in use); image 0 marks such a row, image 1 a buddy.
// A buddy is offered unless the first row already offered under its exact
// name has its IP too, so one who is both in the address book and a buddy
// under the same IP appears once.
class CBuddyPickRows
{
public:
    struct Row
    {
        CString name;
        CString ip;
        int image = 0; // 0 address-book person, 1 buddy
    };

    // A new group's candidates: the address book's persons, then the buddies.
    static std::vector<Row> ForNewGroup();
    // The address book's persons that are not buddies yet (name and IP).
    static std::vector<Row> ForImport();
    // The persons and buddies that the group does not hold yet.
    static std::vector<Row> ForGroup(const CString& group);
};
