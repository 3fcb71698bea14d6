// The picture description file: a stranger's file is read by the main window,
// the menu and the editor, each with its own defaults, and they must agree on
// what is there; then the editor's six values are written into it and must
// read back, with the file whole and nothing left beside it.

#include "FuzzSupport.h"

#include "catalogue/PictureDescription.h"
#include "platform/Cp1251.h"
#include "platform/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const fuzz::Scratch scratch;

// A value the file keeps as it is: one line, no blanks at its ends, not wrapped
// in quotes, short enough to be read back whole.
bool KeptAsIs(const std::string& cp1251)
{
    if (cp1251.size() > bitloom::MaxIniValueLength)
        return false;
    if (cp1251.find_first_of("\r\n") != std::string::npos)
        return false;
    if (!cp1251.empty()) {
        const char first = cp1251.front();
        const char last = cp1251.back();
        if (first == ' ' || first == '\t' || last == ' ' || last == '\t')
            return false;
        if (cp1251.size() >= 2 && (first == '"' || first == '\'') && last == first)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto file = scratch.Fresh() / "picture.txt";
    const std::string original = input.ConsumeRandomLengthString(4096);
    fuzz::WriteFile(file, original);

    const bitloom::DescriptionTexts texts = bitloom::ReadDescriptionTexts(file);
    const bitloom::PictureDescription shown = bitloom::ReadPictureDescription(file);
    FUZZ_CHECK(bitloom::ReadMenuCaption(file) == texts.Hint);
    FUZZ_CHECK(bitloom::MenuCaptionOf(original) == texts.Hint);
    FUZZ_CHECK(shown.Hint == texts.Hint);
    FUZZ_CHECK(shown.Width == texts.Width);
    FUZZ_CHECK(shown.WidthImage == texts.WidthImage);
    FUZZ_CHECK(shown.Height == texts.Height);
    FUZZ_CHECK(shown.Offs == bitloom::ParseIniInteger(texts.Offs).value_or(0));
    FUZZ_CHECK(shown.Bppc == bitloom::ParseIniInteger(texts.Bppc).value_or(1));
    FUZZ_CHECK(fuzz::ReadFile(file) == original); // reading never writes

    // The values as the editor hands them over: UTF-8 of any Windows-1251 text.
    std::array<std::string, 6> raw;
    for (std::string& value : raw)
        value = input.ConsumeRandomLengthString(64);
    const bitloom::DescriptionTexts values{bitloom::Cp1251ToUtf8(raw[0]), bitloom::Cp1251ToUtf8(raw[1]),
                                           bitloom::Cp1251ToUtf8(raw[2]), bitloom::Cp1251ToUtf8(raw[3]),
                                           bitloom::Cp1251ToUtf8(raw[4]), bitloom::Cp1251ToUtf8(raw[5])};
    bitloom::WriteDescription(file, values);

    const bitloom::DescriptionTexts back = bitloom::ReadDescriptionTexts(file);
    const std::array<std::pair<const std::string*, const std::string*>, 6> pairs = {{
        {&values.Hint, &back.Hint},
        {&values.Width, &back.Width},
        {&values.WidthImage, &back.WidthImage},
        {&values.Height, &back.Height},
        {&values.Offs, &back.Offs},
        {&values.Bppc, &back.Bppc},
    }};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (KeptAsIs(raw[i]))
            FUZZ_CHECK(*pairs[i].first == *pairs[i].second);
    }
    // The file is replaced whole: nothing else in its folder.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        ++entries;
    FUZZ_CHECK(entries == 1);
    return 0;
}
