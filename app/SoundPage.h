#pragma once

#include "controls/XPropertyPage.h"
#include "platform/base/String.h"

#include <array>

class CWspSettings;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The options sheet's "Sound" page: the Opening, Receive, Bell and Stamp
// sounds, each on or off with its wave file. A row's edit shows the file's
// name; the path kept is the one loaded or last chosen with Browse.
class CSoundPage : public CXPropertyPage
{
    Q_OBJECT

public:
    enum Row
    {
        opening,
        receive,
        bell,
        stamp,
        rowCount
    };
    static constexpr std::array<int, rowCount> kCheckIds = {1071, 1072, 187, 1075};
    static constexpr std::array<int, rowCount> kEditIds = {1068, 1069, 188, 1074};
    static constexpr std::array<int, rowCount> kBrowseIds = {1047, 1048, 189, 1053};

    explicit CSoundPage(QWidget* sheet);

    void Load(const CWspSettings& settings);
    void Store(CWspSettings& settings) const;

    // What a row's edit shows for path: the part after its last separator,
    // the whole path when it has none.
    static CString ShownName(const CString& path);

protected:
    BOOL OnInitDialog() override;

private:
    void OnCheck(int row);
    void OnBrowse(int row);
    void EnableRow(int row);

    std::array<CString, rowCount> m_paths;
    std::array<QCheckBox*, rowCount> m_checks{};
    std::array<QLineEdit*, rowCount> m_edits{};
    std::array<QPushButton*, rowCount> m_browse{};
};
