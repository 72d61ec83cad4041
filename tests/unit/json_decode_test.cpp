// The shared request-body reader.
#include "internal/contract/json_decode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Exercises the two stages of reading a request body: ParseObject turns text into JSON and
// enforces the nesting limit and the end of input, then FieldDecoder moves named fields into a
// typed record. Nested builds deep input for the first stage, while Decode chains both stages and
// returns the first error met. Bodies and messages are compared exactly, including the line and
// column of a failure.
std::string Nested(int depth) {
  return "{\"metadata\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST(ParseObject, RefusesNestingBeyondOneHundredLevels) {
  // The object itself is the first level.
  EXPECT_TRUE(contract::ParseObject(Nested(99), "Record").ok());
  // The outer object plus 100 arrays makes 101 levels, one too many; the 99 arrays above reach
  // exactly 100.
  const util::Result<contract::Json> deep = contract::ParseObject(Nested(100), "Record");
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().message, "json: nesting deeper than 100 levels");
  // Deep enough to overflow a thread's stack were it built and copied.
  EXPECT_FALSE(contract::ParseObject(Nested(200000), "Record").ok());
}

TEST(ParseObject, ANulByteAfterTheValueIsTrailingData) {
  using namespace std::string_literals;
  // The object takes columns 1 to 12 and the space column 13, so the "g" is at column 14. This is
  // the message for ordinary trailing text, whose form the NUL cases below have to follow.
  const std::string other_text =
      "parse error at line 1, column 14: syntax error while parsing value - invalid literal; "
      "last read: '\"x\"} g'; expected end of input";
  const util::Result<contract::Json> garbage =
      contract::ParseObject(R"({"name":"x"} garbage)", "Record");
  ASSERT_FALSE(garbage.ok());
  EXPECT_EQ(garbage.error().message, other_text);

  const struct {
    std::string body;
    std::string position;
  } cases[] = {
      {"{\"name\":\"x\"}\0 garbage"s, "line 1, column 13"},
      {"{\"name\":\"x\"}\0"s, "line 1, column 13"},
      {"{\"name\":\"x\"} \0"s, "line 1, column 14"},
      {"{\n\"name\": \"x\"\n}\n\0{}"s, "line 4, column 1"},
      {"null\0"s, "line 1, column 5"},
  };
  for (const auto& c : cases) {
    // PrintToString escapes the NUL and newlines, so the failing body stays readable in the
    // output.
    SCOPED_TRACE(testing::PrintToString(c.body));
    const util::Result<contract::Json> parsed = contract::ParseObject(c.body, "Record");
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().message,
              "parse error at " + c.position +
                  ": syntax error while parsing value - invalid literal; last read: '<U+0000>'; "
                  "expected end of input");
  }
  // Inside the value the parser's own message stands.
  const util::Result<contract::Json> inside =
      contract::ParseObject("{\"name\":\"x\0\"}"s, "Record");
  ASSERT_FALSE(inside.ok());
  EXPECT_EQ(inside.error().message,
            "parse error at line 1, column 11: syntax error while parsing value - invalid string: "
            "control character U+0000 (NUL) must be escaped to \\u0000; last read: '\"x<U+0000>'");
}

// Has a field for each kind of read that Decode makes: plain and optional text, an optional
// object, an optional UUID and a list of objects.
struct Decoded {
  std::string name;
  std::optional<std::string> note;
  std::optional<contract::Json> metadata;
  std::optional<util::Uuid> outlet_id;
  std::vector<std::string> items;
};

util::Result<Decoded> Decode(std::string_view body) {
  util::Result<contract::Json> object = contract::ParseObject(body, "Record");
  // The decoder below needs a parsed value, so a syntax or nesting error returns from here.
  if (!object.ok()) return object.error();
  // The parsed object stays in scope for the whole of the decoding.
  contract::FieldDecoder fields(*object, "Record");
  Decoded decoded;
  fields.Text("name", decoded.name);
  fields.Text("note", decoded.note);
  fields.Object("metadata", decoded.metadata);
  fields.Uuid("outlet_id", decoded.outlet_id);
  // The callback gets a decoder for one list element. Its failures must still reach the outer
  // status, under the longer path Record.items.label.
  fields.Objects("items", [&](contract::FieldDecoder& item) {
    std::string label;
    item.Text("label", label);
    decoded.items.push_back(label);
  });
  // The individual reads are not checked; the status is asked once at the end and holds the first
  // failure, so the order of the calls above decides which error is reported.
  if (!fields.status().ok()) return fields.status().error();
  return decoded;
}

TEST(FieldDecoder, RefusesANulCharacterInTextAndObjects) {
  const struct {
    std::string body;
    std::string message;
  } cases[] = {
      {R"({"name": "a\u0000b"})", "json: NUL character in field Record.name"},
      {R"({"note": "\u0000"})", "json: NUL character in field Record.note"},
      {R"({"metadata": {"k": "v\u0000"}})", "json: NUL character in field Record.metadata"},
      {R"({"metadata": {"k\u0000": 1}})", "json: NUL character in field Record.metadata"},
      {R"({"metadata": {"deep": [1, {"k": ["\u0000"]}]}})",
       "json: NUL character in field Record.metadata"},
      {R"({"items": [{"label": "ok"}, {"label": "\u0000"}]})",
       "json: NUL character in field Record.items.label"},
      // The first failure in reading order wins, as for every decoder failure.
      {R"({"name": 5, "note": "\u0000"})",
       "json: cannot unmarshal number into field Record.name of type string"},
      {R"({"name": "\u0000", "note": 5})", "json: NUL character in field Record.name"},
      // A UUID with one is just not a UUID.
      {R"({"outlet_id": "\u0000"})", "json: invalid UUID in field Record.outlet_id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const util::Result<Decoded> decoded = Decode(c.body);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().message, c.message);
  }

  // Unknown keys are never read, and other escapes are text like any other.
  const util::Result<Decoded> decoded =
      Decode(R"({"name": "tab\tu\u0001", "extra": "\u0000", "metadata": {"k": "\u00e9"}})");
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(decoded->name, "tab\tu\x01");
  EXPECT_EQ(decoded->metadata, (contract::Json{{"k", "\xc3\xa9"}}));
}

}  // namespace
