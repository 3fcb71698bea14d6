/*
 * Checks HexToDecText, which turns a string of hex digits into signed decimal text. It accepts
 * either case and leading zeros, returns 0 for an empty string, and returns "error" for any other
 * character.
 */
#include "viewer/HexToDec.h"

#include <gtest/gtest.h>

TEST(HexToDecText, PlainHexDigitsOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1F", "31"},
        {"1f", "31"},
        {"001F", "31"},
        {"", "0"},
        {"000000", "0"},
        {"0B5626", "742950"},
        {"7FFFFFFF", "2147483647"},
        {"FFFFFFFF", "-1"},
        {"80000000", "-2147483648"},
        {"123456789", "591751049"}, // 0x23456789: the ninth digit adds nothing
        {"F00000001", "1"},
        {"0x1F", "error"},
        {"$1F", "error"},
        {"-1", "error"},
        {" 1F", "error"},
        {"1F ", "error"},
        {"12345678G", "error"},
        {"G12345678", "error"},
        {"+1", "error"},
    };
    // Only the last eight digits count, read as a 32-bit two's-complement value, so FFFFFFFF is -1
    // and F00000001 is 1.
    for (const auto& [text, answer] : cases)
        EXPECT_EQ(bitloom::HexToDecText(text), answer) << "'" << text << "'";
}
