// The folder listing's names: any bytes a file system takes as a name, from a
// catalogue made on Windows (Windows-1251) or anywhere else. The name is
// listed byte for byte with the right kind, and shown as UTF-8: unchanged when
// it is well-formed UTF-8 (as ICU judges it), read as Windows-1251 otherwise.

#include "FuzzSupport.h"

#include "platform/Cp1251.h"
#include "platform/FolderListing.h"

#include <unicode/ustring.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const fuzz::Scratch scratch;

bool WellFormedUtf8(const std::string& bytes)
{
    std::vector<UChar> out(bytes.size() + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, bytes.data(),
                  static_cast<int32_t>(bytes.size()), &status);
    return U_SUCCESS(status);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool asFolder = (data[0] & 1) != 0;
    std::string name(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string shown = bitloom::DisplayName(name);
    FUZZ_CHECK(WellFormedUtf8(shown));
    FUZZ_CHECK(shown == (WellFormedUtf8(name) ? name : bitloom::Cp1251ToUtf8(name)));

    // On disk: only names a file system can hold.
    if (name.empty() || name.size() > 255 || name.find_first_of(std::string("/\0", 2)) != std::string::npos ||
        name == "." || name == "..")
        return 0;
    const std::filesystem::path& folder = scratch.Fresh();
    if (asFolder)
        std::filesystem::create_directory(folder / name);
    else
        fuzz::WriteFile(folder / name, "x");

    const std::vector<bitloom::FolderEntry> listing = bitloom::ListFolder(folder);
    FUZZ_CHECK(listing.size() >= 2 && listing[0].Name == "." && listing[1].Name == "..");
    if (name.starts_with('.')) {
        FUZZ_CHECK(listing.size() == 2); // hidden
    } else {
        FUZZ_CHECK(listing.size() == 3);
        FUZZ_CHECK(listing[2].Name == name);
        FUZZ_CHECK(listing[2].IsFolder == asFolder);
        FUZZ_CHECK(listing[2].Archive == !asFolder);
    }
    return 0;
}
