#pragma once

#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

// Writer and reader of the tagged header that heads every pop-up message:
// "[{<" then fields "XX:value " and, on output, ">}]" in place of the last
// blank. Values are written as they are (nothing is escaped), so reading
// follows fixed rules that peers rely on: a field's value ends three characters
// before the next ":" after it, and the title is cut by its length field.
class CWSPMessageTag : public CObject
{
public:
    enum Tag
    {
        CF = 1, // receipt wanted (number 0: presence is the signal)
        AR = 2, // automatic reply (number 0)
        IP = 3, // sender's IP address
        FA = 4, // files offered (number 0)
        PW = 5, // password of a private message
        RR = 6,
        RU = 8,
        CH = 9, // can be written and tested, never read
        FT = 10,
        TS = 11, // the one tag whose numbers use eight digits
        FN = 12,
        FP = 13,
        CN = 14, // sender's computer name
        MT = 15, // title, cut on reading by TL
        US = 16, // sender's full name
        PI = 18, // message id: sender's IP, "@", time stamp
        TL = 19, // title length in bytes
        TF = 20, // title text colour
        TB = 21, // title background colour
        XF = 22, // body text colour
        XB = 23, // body background colour
        BD = 25,
        TI = 26, // sender's time stamp
    };

    // Results of GetTag besides a number read.
    static constexpr DWORD kFoundText = 0xFFFFFFFE;
    static constexpr DWORD kNotFound = 0xFFFFFFFF;

    CWSPMessageTag() { Reset(); }

    void Reset();
    BOOL AddTag(int id, const CString& value);
    BOOL AddTag(int id, const char* value) { return AddTag(id, CString(value)); }
    BOOL AddTag(int id, DWORD number);
    BOOL AddTag(int id, int number) { return AddTag(id, static_cast<DWORD>(number)); }
    // The header so far, closed; more fields may still be added.
    CString GetMessage() const;

    void SetMessage(const CString& header);
    // With a value pointer: kFoundText and the value, or kNotFound with the
    // string untouched. With null: the field read as a hexadecimal number, or
    // kNotFound.
    DWORD GetTag(int id, CString* value);
    BOOL HasTag(int id) const;
    BOOL HasText(const CString& text) const;

private:
    // The tag text ("CF:"), or null for an unknown id.
    static const char* TagText(int id);
    // Start and length of the field's value in the stored text; false when absent.
    bool Locate(const char* tag, int& start, int& length) const;
    DWORD ReadNumber(int id);

    int m_nLastTag = 0;
    DWORD m_dwLastNumber = 0;
    CString m_strMessage;
};
