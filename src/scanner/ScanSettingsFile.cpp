/*
 * Moves the scan settings between FFscan.ini, ScanSettings and the scan dialog's controls. Reading
 * fills a ScanFileValues with texts and integers over its defaults, and TakeScanFileValues then
 * converts the address texts. The dialog's values reach the settings through the list and
 * radio-button helpers and CollectScanSettings. Writing turns every field back into text, the
 * addresses in the same 0x form as the defaults.
 */
#include "scanner/ScanSettingsFile.h"

#include "platform/AddressFormat.h"
#include "platform/IniFile.h"
#include "platform/IntConv.h"

#include <array>

namespace bitloom {
namespace {

// Setup holds the width, colour mode and addresses; actions holds direction, speed and method.
constexpr const char* Setup = "setup";
constexpr const char* Actions = "actions";

} // namespace

std::filesystem::path ScanSettingsPath(const std::filesystem::path& startDir)
{
    return startDir / "FFscan.ini";
}

ScanFileValues ReadScanFile(const std::filesystem::path& path)
{
    const IniFile ini = IniFile::Load(path);
    ScanFileValues v;
    v.Width = ini.ReadString(Setup, "Width").value_or(v.Width);
    v.Bppc = ini.ReadInteger(Setup, "Bppc", v.Bppc);
    v.StartAddress = ini.ReadString(Setup, "StartAddress").value_or(v.StartAddress);
    v.StopAddress = ini.ReadString(Setup, "StopAddress").value_or(v.StopAddress);
    v.Direction = ini.ReadInteger(Actions, "direction", v.Direction);
    v.Speed = ini.ReadInteger(Actions, "speed", v.Speed);
    v.Method = ini.ReadInteger(Actions, "method", v.Method);
    return v;
}

void TakeScanFileValues(ScanSettings& settings, const ScanFileValues& values)
{
    // The file's Bppc is the colour mode itself, while CollectScanSettings adds 1 to the list
    // index: item 0 means mode 1.
    settings.ScanColorMode = values.Bppc;
    settings.ScanInterval = values.Speed;
    settings.ScanStart = StrToInt(values.StartAddress);
    settings.ScanStop = StrToInt(values.StopAddress);
    settings.ScanMethod = values.Method;
    settings.ScanDirection = values.Direction;
    settings.ScanWidthText = values.Width;
}

int ListItem(std::int64_t number, int count)
{
    // With count 4, number 3 gives item 3, while 4 or -1 gives -1.
    return number >= 0 && number < count ? static_cast<int>(number) : -1;
}

std::optional<std::size_t> MethodButton(std::int32_t method)
{
    if (method < 0 || method > 3)
        return std::nullopt;
    return static_cast<std::size_t>(method);
}

std::optional<std::int32_t> CheckedMethod(std::span<const bool> checked)
{
    std::optional<std::int32_t> method;
    // Every button is looked at, so when several are checked the highest index wins: {true, false,
    // true, false} gives 2.
    for (std::size_t i = 0; i < checked.size(); ++i)
        if (checked[i])
            method = static_cast<std::int32_t>(i);
    return method;
}

void CollectScanSettings(ScanSettings& settings, const ScanDialogValues& values)
{
    // A bppIndex of -1, with nothing selected, gives colour mode 0.
    settings.ScanColorMode = values.bppIndex + 1;
    settings.ScanInterval = StrToInt(values.speedText);
    settings.ScanStart = StrToInt(values.startText);
    settings.ScanStop = StrToInt(values.stopText);
    // With no radio button checked, the stored method is kept as it was.
    if (values.method)
        settings.ScanMethod = *values.method;
    settings.ScanDirection = values.directionIndex;
    settings.ScanWidthText = values.widthText;
}

std::string ScanAddressText(std::int32_t address)
{
    return "0x" + FormatAddress(address);
}

void WriteScanFile(const std::filesystem::path& path, const ScanSettings& settings)
{
    // The addresses go through ScanAddressText, so they are written in the same 0x form as the
    // file's defaults, such as "0x000000".
    const std::array<IniEntry, 7> entries = {{
        {Setup, "Width", settings.ScanWidthText},
        {Setup, "Bppc", std::to_string(settings.ScanColorMode)},
        {Setup, "StartAddress", ScanAddressText(settings.ScanStart)},
        {Setup, "StopAddress", ScanAddressText(settings.ScanStop)},
        {Actions, "direction", std::to_string(settings.ScanDirection)},
        {Actions, "speed", std::to_string(settings.ScanInterval)},
        {Actions, "method", std::to_string(settings.ScanMethod)},
    }};
    WriteIniFile(path, entries);
}

} // namespace bitloom
