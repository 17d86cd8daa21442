// The settings file as it lies on disk, read as the program reads it at
// start. What the options sheet saves reads back the same, only the
// settings file is written, and the rectangles stay inside their range.
#include "FuzzInput.h"

#include "appcore/WspSettings.h"
#include "core/ProgramDirectory.h"
#include "platform/base/IniFile.h"

#include <cstdlib>
#include <filesystem>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

CString Lookup()
{
    return "10.0.0.7";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = FuzzInput::Folder();
    FuzzInput::ClearFolder();
    SetProgramDirectory(folder.c_str());
    const CString path = CWspSettings::GetSettingsPath();
    Require(FuzzInput::IsInside(path.c_str()));
    FuzzInput::WriteFile(path.c_str(), FuzzInput::Text(data, size));

    // Raw reads of a few keys, as other readers of the file do.
    const CIniFile ini(path);
    ini.GetString("Main", "Directory", "none");
    ini.GetInt("SendPos", "Left", -1);

    CWspSettings first(Lookup);
    if (!first.LoadSettings())
        return 0;
    Require(first.SaveSettings());
    CWspSettings second(Lookup);
    Require(second.LoadSettings());
    for (const CWspSettings::Key& key : CWspSettings::Keys()) {
        if (key.rect && key.readOrder != 0) {
            const int value = first.*key.rect.*key.coordinate;
            Require(value >= 1 && value <= 32767);
        }
        if (key.saveOrder == 0 || key.readOrder == 0)
            continue;
        if (key.text)
            Require(first.*key.text == second.*key.text);
        if (key.number)
            Require(first.*key.number == second.*key.number);
    }
    second.IsSameSubnet("10.0.0.9");
    CWspSettings::RewriteMovedProgramDirectory((folder / "moved").c_str());

    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        Require(FuzzInput::IsInside(entry.path()));
    return 0;
}
