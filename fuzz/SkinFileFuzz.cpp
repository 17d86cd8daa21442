// A skin's description file as the skin chooser and the send window read it.
// The folder it names is taken only when it lies inside the program
// directory's "Skin/", however the name is spelled and whatever links the
// skin folder holds; the link button's place is a proper rectangle.
#include "FuzzInput.h"

#include "core/ProgramDirectory.h"
#include "services/SkinFile.h"

#include <cstdlib>
#include <filesystem>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

namespace fs = std::filesystem;

// The program directory's skin folder with one skin, a link to it and a link
// leading out of the program directory.
const fs::path& SkinFolder()
{
    static const fs::path* const skin = [] {
        const fs::path& folder = FuzzInput::Folder();
        SetProgramDirectory(folder.c_str());
        auto* made = new fs::path(folder / "Skin");
        fs::create_directories(*made / "Default");
        fs::create_directory_symlink(*made / "Default", *made / "Inside");
        fs::create_directory_symlink("/", *made / "Out");
        fs::create_directories(folder / "Sibling");
        return made;
    }();
    return *skin;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& skin = SkinFolder();
    const fs::path description = skin / "Fuzz.skn";
    FuzzInput::WriteFile(description, FuzzInput::Text(data, size));

    SKININFO info;
    CSkinFile::ReadSkinFile(description.c_str(), info);
    CString reason;
    if (CSkinFile::CheckSkinDirectory(description.c_str(), info, reason)) {
        const fs::path root = fs::weakly_canonical(skin);
        const fs::path folder = fs::weakly_canonical(skin / info.directory.c_str()).lexically_normal();
        const auto [rootEnd, folderAt] =
            std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
        Require(rootEnd == root.end() && folderAt != folder.end() && *folderAt != "" && *folderAt != "..");
    } else {
        Require(!reason.IsEmpty());
    }

    CSkinFile loaded;
    loaded.Load(description.c_str(), (skin / "Default").c_str());
    const CRect link = loaded.GetLinkRect();
    Require(link.right > link.left && link.bottom > link.top);
    return 0;
}
