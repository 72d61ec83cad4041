// The request checks of an order update, at the edges that rounding to cents
// and the columns' lengths draw.
#include <gtest/gtest.h>

#include <string>

#include "internal/validator/order_validator.h"
#include "tests/support/check_cases.h"

namespace {

using Case = testsupport::CheckCase<contract::UpdateOrderRequest>;

const validator::OrderValidatorImpl kValidator;
// Any id that is not empty would do: with it the id check passes, so a case can fail only through
// its request.
const util::Uuid kOrder = util::Uuid::NewV4();

// Amounts are rounded to cents before they are compared. -0.004 is -0.4 cents and becomes 0, which
// passes; 99999999.995 rounds up to 100000000.00, which is no longer below the limit. 1e300 has no
// 64-bit count of cents, so its size must be judged without relying on that conversion.
TEST(OrderUpdateChecks, DiscountsAreJudgedInCentsAndTextsByCharacters) {
  const std::string negative = "validation error: discount amount cannot be negative";
  const std::string too_large = "validation error: discount amount must be less than 100000000";
  // Builds the whole message for one field. When both texts fail, the two messages are joined by a
  // newline, table_number first.
  const auto rule = [](const std::string& field) {
    return "Key: 'UpdateOrderRequest." + field + "' Error:Field validation for '" + field +
           "' failed on the 'max' tag";
  };
  testsupport::ExpectChecks<contract::UpdateOrderRequest>(
      {},
      {
          {"nothing to change", [](auto&) {}, "", ""},
          {"no discount", [](auto& r) { r.discount_amount = 0; }, "", ""},
          // Below half a cent is no cent at all.
          {"a negative discount rounding to 0", [](auto& r) { r.discount_amount = -0.004; }, "",
           ""},
          {"one cent below 0", [](auto& r) { r.discount_amount = -0.01; }, negative,
           "internal_error"},
          {"the largest amount", [](auto& r) { r.discount_amount = 99999999.99; }, "", ""},
          {"rounding past the column", [](auto& r) { r.discount_amount = 99999999.995; }, too_large,
           "internal_error"},
          {"a discount past 64 bits of cents", [](auto& r) { r.discount_amount = 1e300; },
           too_large, "internal_error"},
          {"a table number at its column, in two-byte characters",
           [](auto& r) {
             // The field is optional, so it needs a string before the loop can append through it.
             // Twenty letters make 40 bytes, which a limit of 20 bytes would refuse.
             r.table_number = std::string();
             for (int i = 0; i < 20; ++i) *r.table_number += "é";
           },
           "", ""},
          {"a table number past its column", [](auto& r) { r.table_number = std::string(21, '7'); },
           rule("table_number"), "validation_failed"},
          {"a status at its column", [](auto& r) { r.status = std::string(50, 's'); }, "", ""},
          {"a status past its column", [](auto& r) { r.status = std::string(51, 's'); },
           rule("status"), "validation_failed"},
          {"both texts past their columns",
           [](auto& r) {
             r.table_number = std::string(21, '7');
             r.status = std::string(51, 's');
           },
           rule("table_number") + "\n" + rule("status"), "validation_failed"},
      },
      [](const contract::UpdateOrderRequest& request) {
        return kValidator.ValidateUpdateOrderRequest(kOrder, request);
      });
  // An empty request passes above, so this refusal comes from the default id alone.
  EXPECT_EQ(kValidator.ValidateUpdateOrderRequest(util::Uuid(), {})->message, "invalid order ID");
}

}  // namespace
