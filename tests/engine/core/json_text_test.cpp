/*
 * Feeds texts to parseJsonText and checks what it adds to plain JSON parsing: a nesting limit,
 * errors for keys given twice and for NUL bytes, and one message prefix for the parser's own
 * failures. Each rejected text must return false and fill the error string, while the accepted
 * ones are read back from the parsed value.
 */
#include "engine/core/json_text.h"
#include <gtest/gtest.h>

using namespace eng;

TEST(JsonText, NestingIsBoundedOutsideStringsOnly) {
    // Builds lists within lists: nested(2) gives "[[]]".
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    nlohmann::ordered_json j;
    std::string error;
    EXPECT_TRUE(parseJsonText(nested(kMaxJsonDepth), j, error)) << error;
    EXPECT_FALSE(parseJsonText(nested(kMaxJsonDepth + 1), j, error));
    // The 128 in the message pins kMaxJsonDepth, since the text above is exactly one level deeper.
    EXPECT_EQ(error, "lists and objects nest deeper than 128 levels (line 1)");
    // Brackets inside strings, escaped quotes included, are text.
    std::string text = "[\"\\\"" + std::string(500, '[') + "\"]";
    // The string holds one escaped quote and 500 brackets, hence 501 characters. Taking that quote
    // for the string's end would count the brackets as nesting and refuse the text.
    EXPECT_TRUE(parseJsonText(text, j, error)) << error;
    EXPECT_EQ(j[0].get<std::string>().size(), 501u);
    // The 200 brackets all stand on the third line, so the limit is crossed there and the error
    // must say so.
    EXPECT_FALSE(parseJsonText("{\n\"a\":\n" + nested(200) + "}", j, error));
    EXPECT_NE(error.find("(line 3)"), std::string::npos) << error;
}

TEST(JsonText, EveryParserFailureIsAnError) {
    // Covers numbers too large for a double, a missing value, empty text, an unclosed list, half
    // of a surrogate pair and a cut-off literal.
    const char* cases[] = {"[-1e999]", "1e400", "{\"a\": }", "", "[1, 2", "\"\\ud800\"", "nul"};
    for (const char* text : cases) {
        nlohmann::ordered_json j;
        std::string error;
        EXPECT_FALSE(parseJsonText(text, j, error)) << text;
        EXPECT_EQ(error.rfind("invalid JSON: ", 0), 0u) << error;
    }
}

TEST(JsonText, AKeyGivenTwiceIsNamedByItsPath) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Paths join keys with dots and put list indexes in brackets; a list at the root gives a path
    // that starts with its index, as in "[1].o.y".
    const Case cases[] = {
        {R"({"a": 1, "a": 2})", "key \"a\" is given twice"},
        {R"({"templates": [{"name": "A"}, {"name": "B", "layer": 1, "name": "C"}]})",
         "key \"templates[1].name\" is given twice"},
        {R"([[], {"o": {"x": 1, "y": {}, "y": []}}])", "key \"[1].o.y\" is given twice"},
    };
    for (const Case& c : cases) {
        nlohmann::ordered_json j;
        std::string error;
        EXPECT_FALSE(parseJsonText(c.text, j, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    // The same key in different objects is no repeat; order is kept.
    nlohmann::ordered_json j;
    std::string error;
    ASSERT_TRUE(parseJsonText(R"({"b": {"a": 1}, "a": [{"a": 2}, {"a": 3}], "c": null})", j, error)) << error;
    EXPECT_EQ(j.dump(), R"({"b":{"a":1},"a":[{"a":2},{"a":3}],"c":null})");
}

TEST(JsonText, ANulByteIsAnErrorWhereverItIs) {
    using namespace std::string_literals;
    // The s suffix keeps the full length. As a plain C string the first text would end at its NUL
    // and pass as the valid "[1]".
    for (const std::string& text : {"[1]\0[2]"s, "{\"a\":\n\"x\0y\"}"s, "\0"s}) {
        nlohmann::ordered_json j;
        std::string error;
        EXPECT_FALSE(parseJsonText(text, j, error));
        EXPECT_EQ(error.rfind("a NUL byte on line ", 0), 0u) << error;
    }
}
