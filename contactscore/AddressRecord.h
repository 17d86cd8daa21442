#pragma once

#include "platform/base/String.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// The records of the address book files. Their layout is the files' own:
// fixed text fields (zero-terminated inside the field) and 32-bit
// little-endian integers, without padding.
static_assert(std::endian::native == std::endian::little, "the record files hold little-endian words");

// The ways of reaching a person, stored in ADDRPERSON::sendKind as these
// numbers; a recipient typed as a name to look up is the fourth kind.
inline constexpr std::int32_t kSendByIP = 3;
inline constexpr std::int32_t kSendByComputer = 14;
inline constexpr std::int32_t kSendByEmail = 17;
inline constexpr std::int32_t kSendByName = 24;

// A person of the address book.
struct ADDRPERSON
{
    char name[50] = {};
    char nickname[50] = {};
    char email[100] = {};
    char ip[16] = {};
    char computer[16] = {};
    std::int32_t checkComputer = 0; // 1 when the computer-name row is in use
    std::int32_t checkIP = 0;       // 1 when the IP-address row is in use
    std::int32_t checkEmail = 0;    // 1 when the e-mail row is in use
    std::int32_t sendKind = kSendByComputer;

    // Texts are cut on a character boundary so that the terminator fits;
    // reading never goes past a field.
    void SetName(const CString& text);
    void SetNickname(const CString& text);
    void SetEmail(const CString& text);
    void SetIP(const CString& text);
    void SetComputer(const CString& text);
    CString GetName() const;
    CString GetNickname() const;
    CString GetEmail() const;
    CString GetIP() const;
    CString GetComputer() const;

    // The address of the default way of sending: the IP address for 3, the
    // e-mail address for 17, the computer name for any other value.
    CString GetSendAddress() const;
};
static_assert(sizeof(ADDRPERSON) == 248);
static_assert(offsetof(ADDRPERSON, nickname) == 50);
static_assert(offsetof(ADDRPERSON, email) == 100);
static_assert(offsetof(ADDRPERSON, ip) == 200);
static_assert(offsetof(ADDRPERSON, computer) == 216);
static_assert(offsetof(ADDRPERSON, checkComputer) == 232);
static_assert(offsetof(ADDRPERSON, checkIP) == 236);
static_assert(offsetof(ADDRPERSON, checkEmail) == 240);
static_assert(offsetof(ADDRPERSON, sendKind) == 244);

// A member of a group: the person's name and the person's position in the
// person file, which is how groups name their members.
struct ADDRMEMBER
{
    char name[52] = {};
    std::int32_t personIndex = 0;

    void SetName(const CString& text);
    CString GetName() const;
};
static_assert(sizeof(ADDRMEMBER) == 56);
static_assert(offsetof(ADDRMEMBER, personIndex) == 52);
