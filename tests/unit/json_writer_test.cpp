// The writer's text is the tree's compact dump, byte for byte: answers that
// moved from the tree to the writer must not change.
#include "internal/util/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

std::string TreeText(const Json& tree) {
  return tree.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(JsonWriterTest, WritesTextsAsTheTreeDoes) {
  const std::vector<std::string> texts = {
      "",
      "plain text 123",
      "quote \" and backslash \\",
      "tab\tnewline\nreturn\rbackspace\bfeed\f",
      std::string("nul \0 and \x1f and \x7f", 19),
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\x95",
      "invalid \xff\xfe and cut \xe2\x82",
      "/slash/ and <html>",
  };
  // The writer appends to the string it was given, so each case needs its own string and that
  // string must outlive the writer.
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string out;
    util::JsonWriter json(out);
    json.String(text);
    EXPECT_EQ(out, TreeText(Json(text)));
  }
}

TEST(JsonWriterTest, WritesNumbersAsTheTreeDoes) {
  // Edge cases of number formatting: the sign of -0.0, the ".0" that marks 10.0 as a
  // floating-point value, exponents in both directions, and 5e-324, the smallest positive double.
  const std::vector<double> doubles = {0.0,    -0.0,           0.1, 24.5,        10.0,    1e21,
                                       1e-7,   -3.25,          0.3, 99999999.99, 1.0 / 3, 1e308,
                                       5e-324, 123456789012.34};
  for (const double value : doubles) {
    SCOPED_TRACE(value);
    std::string out;
    util::JsonWriter json(out);
    json.Double(value);
    EXPECT_EQ(out, TreeText(Json(value)));
  }
  // JSON has no NaN or infinity; the tree dumps both as null, and the writer must do the same.
  for (const double value :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    std::string out;
    util::JsonWriter json(out);
    json.Double(value);
    EXPECT_EQ(out, TreeText(Json(value)));
  }
  // The minimum has no positive counterpart in 64 bits, so a writer that simply negated it before
  // printing digits would overflow.
  for (const std::int64_t value :
       {std::int64_t{0}, std::int64_t{-17}, std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max()}) {
    std::string out;
    util::JsonWriter json(out);
    json.Int(value);
    EXPECT_EQ(out, TreeText(Json(value)));
  }
}

// Commas, keys and nesting, with stored JSON values in between.
TEST(JsonWriterTest, WritesADocumentAsTheTreeDoes) {
  // The keys are deliberately out of alphabetical order, so sorting them would show. The parsed
  // string holds a real control character that has to be escaped again on output.
  const Json metadata = Json::parse(R"({"b": [1, 2.5, {"c": null}], "a": "x\u0001"})");
  // The tree keeps insertion order, so the writer calls below must name the keys in this same
  // order.
  Json tree = Json::object();
  tree["id"] = "o-1";
  tree["empty_object"] = Json::object();
  tree["empty_list"] = Json::array();
  tree["meta"] = metadata;
  tree["lines"] = Json::array({Json{{"n", 1}, {"ok", true}}, Json{{"n", 2}, {"ok", false}}});
  tree["none"] = nullptr;

  std::string out;
  util::JsonWriter json(out);
  // Callers give keys, values and matching Begin and End calls; commas come from the writer. The
  // empty object and list test that none appears after an opening bracket.
  json.BeginObject();
  json.Key("id");
  json.StringOrNull(std::string("o-1"));
  json.Key("empty_object");
  json.BeginObject();
  json.EndObject();
  json.Key("empty_list");
  json.BeginArray();
  json.EndArray();
  json.Key("meta");
  // A stored tree is written in place as the value of the pending key, and the comma before
  // "lines" must still follow.
  json.Value(metadata);
  json.Key("lines");
  json.BeginArray();
  // Two rounds, so a comma is needed between the objects but not before the first; n == 1 gives
  // true, then false.
  for (const int n : {1, 2}) {
    json.BeginObject();
    json.Key("n");
    json.Int(n);
    json.Key("ok");
    json.Bool(n == 1);
    json.EndObject();
  }
  json.EndArray();
  json.Key("none");
  // An empty optional becomes null after its key, while the filled one above became a quoted
  // string.
  json.StringOrNull(std::nullopt);
  json.EndObject();
  EXPECT_EQ(out, TreeText(tree));
}

}  // namespace
