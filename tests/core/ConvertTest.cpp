// Conversions shared by the settings store and the scene files.
#include "core/Convert.h"
#include "core/Error.h"

#include <gtest/gtest.h>

using namespace calidor;

TEST(Convert, IntegerForms) {
    struct Case { const char* text; std::optional<int32_t> value; };
    // Accepted forms are an optional sign with decimal digits, or hex after $, 0x or 0X.
    // "$FFFFFFFF" wraps to -1, while decimal 2147483648 overflows to no value. Blanks, a lone
    // prefix or a fraction give no value.
    const Case cases[] = {
        {"0", 0}, {"-1", -1}, {"+7", 7}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, {"$10", 16}, {"0x10", 16}, {"0X1f", 31}, {"$FFFFFFFF", -1},
        {"0x", std::nullopt}, {"$", std::nullopt}, {"", std::nullopt}, {" 5", std::nullopt},
        {"5 ", std::nullopt}, {"abc", std::nullopt}, {"1.5", std::nullopt}, {"--1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TryStrToInt(c.text), c.value) << c.text;
}

TEST(Convert, StrToIntRaisesConvertError) {
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_THROW(StrToInt("abc"), ConvertError);
    try {
        StrToInt("abc");
    } catch (const Error& e) {
        // The ConvertError is caught as Error, and its message quotes the input.
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(Convert, Booleans) {
    // Any integer text parses, with non-zero meaning true; the words true and false match in any
    // case.
    EXPECT_EQ(TryStrToBool("0"), false);
    EXPECT_EQ(TryStrToBool("-1"), true);
    EXPECT_EQ(TryStrToBool("5"), true);
    EXPECT_EQ(TryStrToBool("true"), true);
    EXPECT_EQ(TryStrToBool("FALSE"), false);
    EXPECT_EQ(TryStrToBool("yes"), std::nullopt);
    EXPECT_THROW(StrToBool("yes"), ConvertError);
}

TEST(Convert, Floats) {
    EXPECT_EQ(TryStrToFloat("1.5"), 1.5);
    EXPECT_EQ(TryStrToFloat("-2.5e2"), -250.0);
    EXPECT_EQ(TryStrToFloat("+.5"), 0.5);
    // Only a dot marks the fraction, and inf is refused.
    EXPECT_EQ(TryStrToFloat("1,5"), std::nullopt);
    EXPECT_EQ(TryStrToFloat("inf"), std::nullopt);
    EXPECT_EQ(TryStrToFloat(""), std::nullopt);
}

TEST(Convert, TextHelpers) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_TRUE(SameText("Textures", "TEXTURES"));
    // Comparison ignores case, and a prefix sorts before the longer text.
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_LT(CompareText("ab", "ABC"), 0);
    EXPECT_EQ(UpperCase("fire.scr"), "FIRE.SCR");
}
