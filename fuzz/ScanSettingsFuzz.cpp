// FFscan.ini: a file from anywhere is read into the scan settings, and the
// settings written back over it read back as they were written, whatever else
// the file holds. A value no integer gives its default; an address text that
// is no integer raises the conversion error and nothing else does.

#include "FuzzSupport.h"

#include "platform/Cp1251.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/IntConv.h"
#include "scanner/ScanSettingsFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const fuzz::Scratch scratch;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto path = bitloom::ScanSettingsPath(scratch.Fresh());
    const std::string original = input.ConsumeRandomLengthString(4096);
    fuzz::WriteFile(path, original);

    const bitloom::ScanFileValues values = bitloom::ReadScanFile(path);
    const bitloom::IniFile ini(original);
    FUZZ_CHECK(values.Bppc == ini.ReadInteger("setup", "Bppc", 1));
    FUZZ_CHECK(values.Speed == ini.ReadInteger("actions", "speed", 500));
    FUZZ_CHECK(values.StartAddress == ini.ReadString("setup", "StartAddress").value_or("0x000000"));

    bitloom::ScanSettings settings;
    const bool addressesAreNumbers =
        bitloom::TryStrToInt(values.StartAddress) && bitloom::TryStrToInt(values.StopAddress);
    try {
        bitloom::TakeScanFileValues(settings, values);
        FUZZ_CHECK(addressesAreNumbers);
        FUZZ_CHECK(settings.ScanWidthText == values.Width && settings.ScanMethod == values.Method);
    } catch (const bitloom::Error&) {
        FUZZ_CHECK(!addressesAreNumbers);
        FUZZ_CHECK(settings.ScanColorMode == values.Bppc && settings.ScanInterval == values.Speed);
    }

    // Settings as the dialog may leave them, written over the stranger's file.
    settings.ScanStart = input.ConsumeIntegral<std::int32_t>();
    settings.ScanStop = input.ConsumeIntegral<std::int32_t>();
    settings.ScanColorMode = input.ConsumeIntegral<std::int32_t>();
    settings.ScanDirection = input.ConsumeIntegral<std::int32_t>();
    settings.ScanInterval = input.ConsumeIntegral<std::int32_t>();
    settings.ScanMethod = input.ConsumeIntegral<std::int32_t>();
    const std::string width = input.ConsumeRandomLengthString(8);
    settings.ScanWidthText = bitloom::Cp1251ToUtf8(width);
    bitloom::WriteScanFile(path, settings);

    const bitloom::ScanFileValues back = bitloom::ReadScanFile(path);
    bitloom::ScanSettings again;
    bitloom::TakeScanFileValues(again, back); // the addresses it wrote are numbers
    FUZZ_CHECK(again.ScanStart == settings.ScanStart && again.ScanStop == settings.ScanStop);
    FUZZ_CHECK(again.ScanColorMode == settings.ScanColorMode);
    FUZZ_CHECK(again.ScanDirection == settings.ScanDirection);
    FUZZ_CHECK(again.ScanInterval == settings.ScanInterval);
    FUZZ_CHECK(again.ScanMethod == settings.ScanMethod);
    const bool plainWidth = width.find_first_of("\r\n\"' \t") == std::string::npos;
    if (plainWidth)
        FUZZ_CHECK(again.ScanWidthText == settings.ScanWidthText);
    return 0;
}
