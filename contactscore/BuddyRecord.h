#pragma once

#include "platform/base/String.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the record files hold little-endian words");

// One buddy as every buddy file holds it: 76 bytes, little-endian. In the
// person file the in-group flag is 1 while the buddy belongs to at least one
// group; a group file holds copies of its members' records with the flag 1.
// A buddy is known in every file by its name and IP text together, both
// compared exactly.
struct BUDDYREC
{
    std::int32_t inGroup = 0;
    char name[50] = {};
    char ip[16] = {}; // dotted decimal
    char padding[2] = {};
    std::int32_t reserved = 0; // written 0, never read

    static BUDDYREC Make(const CString& name, const CString& ip, int inGroup = 0);

    // Texts are cut on a character boundary so that the terminator fits;
    // reading never goes past a field.
    void SetName(const CString& text);
    void SetIP(const CString& text);
    CString GetName() const;
    CString GetIP() const;

    bool Matches(const CString& otherName, const CString& otherIP) const;
    bool Matches(const BUDDYREC& other) const { return Matches(other.GetName(), other.GetIP()); }
};
static_assert(sizeof(BUDDYREC) == 76);
static_assert(offsetof(BUDDYREC, name) == 4);
static_assert(offsetof(BUDDYREC, ip) == 54);
static_assert(offsetof(BUDDYREC, reserved) == 72);

// One person picked in a buddy picker: a name and an IP text.
struct BUDDYPICK
{
    CString name;
    CString ip;
};
