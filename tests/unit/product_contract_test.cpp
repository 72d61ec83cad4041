// Decoding of the product bodies: the nested variants and the integer fields.
#include "internal/contract/product_contract.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using contract::CreateProductRequest;
using ::testing::HasSubstr;

// The body keeps three array elements, and three records must come out in the same positions, so
// the null in the middle is not dropped.
TEST(ProductRequestDecode, ReadsVariantsInOrder) {
  const util::Result<CreateProductRequest> read = CreateProductRequest::FromJson(
      R"({"name": "Tea", "variants": [{"name": "Small", "price_modifier": -1.5},
          null, {"name": "Large", "cost": 2, "metadata": {"size": "L"}}],
          "initial_stock": 7})");
  ASSERT_TRUE(read.ok()) << read.error().message;
  // This is an ASSERT because the indexing below would read past the end of a shorter vector.
  ASSERT_EQ(read->variants.size(), 3u);
  EXPECT_EQ(read->variants[0].name, "Small");
  EXPECT_EQ(read->variants[0].price_modifier, -1.5);
  EXPECT_FALSE(read->variants[0].cost.has_value());
  EXPECT_EQ(read->variants[1].name, "");  // null reads as an empty record
  EXPECT_EQ(read->variants[2].metadata, (contract::Json{{"size", "L"}}));
  EXPECT_EQ(read->initial_stock, 7);
}

// The error path names the field but not the element: a bad name in the array is reported as
// CreateProductRequest.variants.name, without an index.
TEST(ProductRequestDecode, RefusesWrongTypesInsideVariantsAndFractionalIntegers) {
  struct Case {
    std::string body;
    std::string error_part;
  };
  // Integer fields go by how the number is written, not by its value: 2.0 is whole yet refused.
  // 9223372036854775808 is one more than the largest int64, so it must be an error and not wrap
  // round.
  const Case cases[] = {
      {R"({"variants": {"name": "x"}})", "CreateProductRequest.variants of type array"},
      {R"({"variants": ["Large"]})", "CreateProductRequest.variants of type object"},
      {R"({"variants": [{"name": 5}]})",
       "cannot unmarshal number into field CreateProductRequest.variants.name of type string"},
      {R"({"variants": [{"product_id": "nope"}]})",
       "invalid UUID in field CreateProductRequest.variants.product_id"},
      {R"({"initial_stock": 1.5})", "number 1.5 into field CreateProductRequest.initial_stock"},
      {R"({"reorder_level": 2.0})", "CreateProductRequest.reorder_level of type int64"},
      {R"({"reorder_level": "2"})", "CreateProductRequest.reorder_level of type int64"},
      {R"({"initial_stock": 9223372036854775808})", "of type int64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const util::Result<CreateProductRequest> read = CreateProductRequest::FromJson(c.body);
    // The message is read from the error, so a body that decodes ends the test here.
    ASSERT_FALSE(read.ok());
    EXPECT_THAT(read.error().message, HasSubstr(c.error_part));
  }
}

}  // namespace
