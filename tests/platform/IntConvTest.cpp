/*
 * Tests for TryStrToInt, StrToInt and Wrap32. A parameterised suite pairs each text with the
 * optional 32-bit value TryStrToInt must return, where an empty optional means the text is
 * rejected. It covers decimal, several hexadecimal prefixes and malformed input. Two further tests
 * check the error text StrToInt raises and how Wrap32 keeps the low 32 bits.
 */
#include "platform/IntConv.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

using bitloom::StrToInt;
using bitloom::TryStrToInt;

struct IntCase {
    const char* text;
    // std::nullopt here means TryStrToInt must reject the text.
    std::optional<std::int32_t> value;
};

class IntConvCases : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntConvCases, ReadsTextAsTheProgramDoes)
{
    // The streamed text names the failing case, because the parameter itself prints poorly.
    EXPECT_EQ(TryStrToInt(GetParam().text), GetParam().value) << "text: '" << GetParam().text << "'";
}

// A leading zero does not mean octal ("024" is 24), and only leading spaces are skipped. The
// accepted range is exactly that of int32: one past either end is rejected, while twenty digits
// made up mostly of leading zeros still give 12.
INSTANTIATE_TEST_SUITE_P(Decimal, IntConvCases,
                         ::testing::Values(IntCase{"0", 0}, IntCase{"000", 0}, IntCase{"024", 24}, IntCase{"128", 128},
                                           IntCase{"+7", 7}, IntCase{"-8", -8}, IntCase{"  12", 12},
                                           IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", INT32_MIN},
                                           IntCase{"2147483648", std::nullopt}, IntCase{"-2147483649", std::nullopt},
                                           IntCase{"99999999999", std::nullopt}, IntCase{"00000000000000000012", 12}));

// Hex takes the prefixes $, x, X, 0x and 0X with digits in either case. The digits are read as an
// unsigned 32-bit pattern, so 0xFFFFFFFF is -1 and 0x80000000 is INT32_MIN. Leading zeros do not
// count towards the width, but a 33rd significant bit is rejected.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, IntConvCases,
                         ::testing::Values(IntCase{"$FF", 255}, IntCase{"x10", 16}, IntCase{"X10", 16},
                                           IntCase{"0x1F4", 500}, IntCase{"0XB5626", 742950},
                                           IntCase{"0xb5626", 742950}, IntCase{"0xFFFFFFFF", -1},
                                           IntCase{"0x80000000", INT32_MIN}, IntCase{"0x000000000001", 1},
                                           IntCase{"0x100000000", std::nullopt}, IntCase{" $10", 16}));

// Trailing spaces, a tab before the digits, a prefix with no digits, a sign before a hex prefix
// and a doubled sign are all rejected. "0B5626" is rejected because 0B is not a prefix.
INSTANTIATE_TEST_SUITE_P(Rejected, IntConvCases,
                         ::testing::Values(IntCase{"", std::nullopt}, IntCase{" ", std::nullopt},
                                           IntCase{"12 ", std::nullopt}, IntCase{"abc", std::nullopt},
                                           IntCase{"1a", std::nullopt}, IntCase{"0x", std::nullopt},
                                           IntCase{"$", std::nullopt}, IntCase{"-0x10", std::nullopt},
                                           IntCase{"+$10", std::nullopt}, IntCase{"--1", std::nullopt},
                                           IntCase{"+", std::nullopt}, IntCase{"0B5626", std::nullopt},
                                           IntCase{"\t1", std::nullopt}));

TEST(IntConv, FailureNamesTheTextInTheStandardMessage)
{
    // The message quotes the text as given, even when it is empty.
    try {
        StrToInt("abc");
        FAIL() << "no error raised";
    } catch (const bitloom::Error& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    try {
        StrToInt("");
        FAIL() << "no error raised";
    } catch (const bitloom::Error& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
}

// 0x1FFFFFFFF keeps its low 32 bits, all ones, which is -1. 999*2*999*2 = 3992004 fits in 32 bits
// and passes through unchanged.
TEST(IntConv, Wrap32TakesTheLow32BitsAsSigned)
{
    EXPECT_EQ(bitloom::Wrap32(0x80000000LL), INT32_MIN);
    EXPECT_EQ(bitloom::Wrap32(0x1FFFFFFFFLL), -1);
    EXPECT_EQ(bitloom::Wrap32(-1), -1);
    EXPECT_EQ(bitloom::Wrap32(999LL * 2 * 999 * 2), 3992004);
}
