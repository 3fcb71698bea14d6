// The default browser lookup over a stranger's mimeapps.list and desktop entry,
// and the Exec line turned into a command line: the field codes that stand for
// the address, files or icon never survive, "%%" is one "%", and nothing is
// added that the line did not hold.

#include "FuzzSupport.h"

#include "platform/DefaultBrowserXdg.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const fuzz::Scratch scratch;

bool HasFieldCode(std::string_view text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        if (std::string_view("fFuUdDnNickvm").find(text[i + 1]) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string exec = input.ConsumeRandomLengthString(256);
    const std::string command = bitloom::CommandLineFromExec(exec);
    FUZZ_CHECK(command.size() <= exec.size());
    // Quoting keeps what it holds as written, field codes (which have no place there) included.
    if (exec.find("%%") == std::string::npos && exec.find('"') == std::string::npos)
        FUZZ_CHECK(!HasFieldCode(command));
    if (exec.find_first_of("% \t\"") == std::string::npos)
        FUZZ_CHECK(command == exec); // a plain program name stays as it is

    // The files of a desktop, made from the rest of the input.
    const std::filesystem::path& root = scratch.Fresh();
    const bitloom::XdgDirs dirs{root / "config", {}, root / "data", {}, {"fuzz"}};
    std::filesystem::create_directories(dirs.configHome);
    std::filesystem::create_directories(dirs.dataHome / "applications");
    const std::string list = input.ConsumeRandomLengthString(512);
    fuzz::WriteFile(dirs.configHome / (input.ConsumeBool() ? "mimeapps.list" : "fuzz-mimeapps.list"), list);
    const std::string entry = input.ConsumeRemainingBytesAsString();
    fuzz::WriteFile(dirs.dataHome / "applications" / "browser.desktop", entry);

    const auto found = bitloom::XdgDefaultBrowserCommand(dirs);
    // Only the one installed entry can be found, and only when the list names it.
    if (found)
        FUZZ_CHECK(list.find("browser.desktop") != std::string::npos);
    // A list that names it as the handler finds it, whatever the entry holds.
    const std::string plain = "[Default Applications]\nx-scheme-handler/http=browser.desktop\n";
    fuzz::WriteFile(dirs.configHome / "mimeapps.list", plain);
    std::filesystem::remove(dirs.configHome / "fuzz-mimeapps.list");
    FUZZ_CHECK(bitloom::XdgDefaultBrowserCommand(dirs).has_value());
    return 0;
}
