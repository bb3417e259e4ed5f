// The direct JSON writer against nlohmann's library writing the same values: the same bytes for
// texts that need escapes or are no UTF-8, for every kind of double, for integers at their
// limits, for values handed through as JSON text, and for nesting.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#ifdef VEXA_HAVE_JSON
#include <nlohmann/json.hpp>

#include "batch/json_writer.h"
#endif

namespace vexa::testing {
namespace {

#ifdef VEXA_HAVE_JSON

using Json = nlohmann::ordered_json;

std::string dumped(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(JsonWriter, TextsAreWrittenAsTheLibraryWritesThem) {
  // The last two are invalid UTF-8: bytes that can start no character, and a three-byte character
  // cut after its second byte.
  const std::string texts[] = {
      "",
      "plain ASCII ~!@#$%^&*()",
      "quote \" and backslash \\",
      "tab\tline\nend\r",
      "\x01\x1f\x7f",
      "caf\xc3\xa9 \xe2\x82\xac",
      "bad \xff\xfe bytes",
      "cut \xe2\x82",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string out;
    batch::JsonWriter(out).text(text);
    EXPECT_EQ(out, dumped(text));
  }
}

TEST(JsonWriter, NumbersAreWrittenAsTheLibraryWritesThem) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The list has both signs of zero, the smallest subnormal, 5e-324, and sizes at which the
  // notation may change. JSON has no infinity or NaN; the library writes null for them.
  const double reals[] = {0.0,
                          -0.0,
                          1.0,
                          0.1,
                          1e-5,
                          123456789.0,
                          1e21,
                          1e22,
                          1.5e300,
                          5e-324,
                          -2.2250738585072014e-308,
                          1.0 / 3,
                          0.0001,
                          80.00000000000001,
                          kInf,
                          -kInf,
                          std::numeric_limits<double>::quiet_NaN()};
  for (const double real : reals) {
    SCOPED_TRACE(real);
    std::string out;
    batch::JsonWriter(out).number(real);
    EXPECT_EQ(out, dumped(real));
  }
  // The minimum has no positive counterpart in 64 bits, so a writer that negates first would
  // overflow on it.
  for (const std::int64_t whole :
       {std::int64_t{0}, std::int64_t{-7}, std::int64_t{9999999},
        std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    std::string out;
    batch::JsonWriter(out).integer(whole);
    EXPECT_EQ(out, dumped(whole));
  }
}

// An id handed through as the JSON text the library wrote of it is written as it writes that
// value again.
TEST(JsonWriter, JsonTextIsWrittenAsTheLibraryWritesItAgain) {
  const char* const values[] = {
      "18446744073709551615",
      "-12",
      R"("run 7")",
      R"("q\"uote")",
      R"("caf\u00e9")",
      "1.5",
      "1e+20",
      "-0.0",
      "null",
      "true",
      R"([1,{"z":2,"a":[]}])",
  };
  for (const char* value : values) {
    SCOPED_TRACE(value);
    std::string out;
    batch::JsonWriter(out).json(value);
    EXPECT_EQ(out, dumped(Json::parse(value)));
  }
}

TEST(JsonWriter, MembersAndNestingAreSeparatedAsTheLibrarySeparatesThem) {
  std::string out;
  batch::JsonWriter w(out);
  w.beginObject();
  // member writes a name with its value; key writes the name alone and leaves the value to the
  // next call, as the arrays and objects below need.
  w.member("a", 1);
  w.key("b");
  w.beginArray();
  // An empty array and an empty object come first, so the comma must follow a closed container as
  // well as a plain value.
  w.beginArray();
  w.endArray();
  w.beginObject();
  w.endObject();
  w.number(2.5);
  w.beginArray();
  w.boolean(true);
  w.null();
  w.endArray();
  w.endArray();
  w.member("c", "x");
  w.member("a name longer than any member's name of a result", 0.5);
  w.member("quote\"d", 3);
  w.key("d");
  w.beginObject();
  w.member("e", false);
  w.endObject();
  w.endObject();
  // Lists of pairs that begin with a string become objects, other lists arrays. The empty ones are
  // spelled out, as a bare {} would be null. ordered_json keeps the members in the order written
  // here.
  const Json expected = {
      {"a", 1},        {"b", {Json::array(), Json::object(), 2.5, {true, nullptr}}},
      {"c", "x"},      {"a name longer than any member's name of a result", 0.5},
      {"quote\"d", 3}, {"d", {{"e", false}}}};
  EXPECT_EQ(out, dumped(expected));
}

#endif

}  // namespace
}  // namespace vexa::testing
