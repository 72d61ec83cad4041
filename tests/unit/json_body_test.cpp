// Request bodies are read like a typed JSON decoder reads them.
#include "internal/contract/json_body.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "internal/contract/outlet_contract.h"

namespace {

using contract::UpdateOutletRequest;
using ::testing::HasSubstr;

// Feeds raw body text to UpdateOutletRequest::FromJson and checks both outcomes: an error for
// broken JSON or wrong types, and optional fields filled only from keys that hold a value. Values
// are not converted between types, so 0 is no boolean and "0.1" no number.
TEST(JsonBody, RefusesWhatIsNotAnObjectOfTheRightTypes) {
  struct Case {
    std::string body;
    std::string error_part;
  };
  // Only part of each message is compared. The 1e999 row is valid JSON syntax but too large for a
  // double, so it fails while being parsed, before its field is looked at.
  const Case cases[] = {
      {"", "parse error"},
      {"{", "parse error"},
      {"{\"name\": \"x\",}", "parse error"},
      {"[]", "cannot unmarshal array into UpdateOutletRequest"},
      {"\"text\"", "cannot unmarshal string into UpdateOutletRequest"},
      {"{\"name\": 5}",
       "cannot unmarshal number into field UpdateOutletRequest.name of type string"},
      {"{\"tax_rate\": \"0.1\"}", "UpdateOutletRequest.tax_rate of type number"},
      {"{\"is_active\": 0}", "cannot unmarshal number into field UpdateOutletRequest.is_active"},
      {"{\"address\": {}}", "cannot unmarshal object"},
      {"{\"tax_rate\": 1e999}", "number overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const util::Result<UpdateOutletRequest> read = UpdateOutletRequest::FromJson(c.body);
    // Stops here if the body was accepted, because a successful result has no error to read.
    ASSERT_FALSE(read.ok());
    EXPECT_THAT(read.error().message, HasSubstr(c.error_part));
  }
}

TEST(JsonBody, AbsentAndNullStayAbsentUnknownKeysAreIgnored) {
  util::Result<UpdateOutletRequest> read = UpdateOutletRequest::FromJson(
      R"({"name": null, "address": "1 Road", "tax_rate": 1, "is_active": false,
          "business_type": ["ignored"]})");
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_FALSE(read->name.has_value());
  EXPECT_EQ(read->address, "1 Road");
  EXPECT_EQ(read->tax_rate, 1.0);  // an integer is a number too
  // Compares the stored value: false was sent, so the field is present and differs from an absent
  // one.
  EXPECT_EQ(read->is_active, false);
  EXPECT_FALSE(read->phone_number.has_value());

  // A null document fills nothing, as a typed decoder does.
  read = UpdateOutletRequest::FromJson("null");
  ASSERT_TRUE(read.ok());
  // In this condition each optional tests for presence, not value, so even an is_active holding
  // false would fail the check.
  EXPECT_FALSE(read->name || read->address || read->phone_number || read->tax_rate ||
               read->is_active);
}

}  // namespace
