#pragma once

// Root of the program's data classes: gives them a virtual destructor so that
// lists of base pointers delete what they own correctly.
class CObject
{
public:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
    virtual ~CObject() = default;
};
