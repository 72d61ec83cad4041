// Decoding of the outlet update body: typed fields, no field rules.
#include "internal/contract/outlet_contract.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using contract::UpdateOutletRequest;
using ::testing::HasSubstr;

TEST(OutletRequestDecode, RefusesWrongTypesAndNumbersBeyondADouble) {
  struct Case {
    std::string body;
    std::string error_part;
  };
  // The expected texts are matched as parts of the message, so the wording around them is free.
  // 1e999 is well-formed JSON, but a double ends near 1.8e308, so it fails as a number out of
  // range and not as a wrong type.
  const Case cases[] = {
      {"{\"name\": 5}",
       "json: cannot unmarshal number into field UpdateOutletRequest.name of type string"},
      {"{\"tax_rate\": \"0.1\"}", "UpdateOutletRequest.tax_rate of type number"},
      {"{\"is_active\": 0}", "UpdateOutletRequest.is_active of type bool"},
      {"{\"tax_rate\": 1e999}", "number overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const util::Result<UpdateOutletRequest> read = UpdateOutletRequest::FromJson(c.body);
    // Stops the test here if the body was accepted, because there would be no error to read on the
    // next line.
    ASSERT_FALSE(read.ok());
    EXPECT_THAT(read.error().message, HasSubstr(c.error_part));
  }
}

// An organization_id in the body is no field of the request: it is read past.
TEST(OutletRequestDecode, TakesTheGivenKeysOnly) {
  const util::Result<UpdateOutletRequest> read = UpdateOutletRequest::FromJson(
      R"({"name": null, "address": "1 Road", "tax_rate": 1, "is_active": false,
          "organization_id": "6f1c2d3e-4a5b-4c6d-8e7f-901234567890"})");
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_FALSE(read->name.has_value());
  EXPECT_EQ(read->address, "1 Road");
  EXPECT_EQ(read->tax_rate, 1.0);  // an integer is a number too
  EXPECT_EQ(read->is_active, false);
  EXPECT_FALSE(read->phone_number.has_value());
}

}  // namespace
