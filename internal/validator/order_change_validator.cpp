/*
 * Checks the requests that change an existing order: its fields, its customer, or voiding it. Two
 * kinds of failure occur. Refused and the order id check return at once, while broken field rules
 * are gathered in a vector that Rules turns into one failure at the end. In an update the id and
 * the discount come before the field rules, so a bad discount hides a table number that is too
 * long.
 */
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/constants/order_limits.h"
#include "internal/util/money.h"
#include "internal/validator/order_checks.h"
#include "internal/validator/order_validator.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

using order_checks::MaxLength;
using order_checks::Refused;

// The columns the changed texts go into.
constexpr std::size_t kTableNumberLength = 20;
constexpr std::size_t kStatusLength = 50;
constexpr std::size_t kReasonLength = 255;  // void_reason, and refund_reason of the lines

constexpr std::string_view kVoidAll = "ALL";
constexpr std::string_view kVoidItem = "ITEM";

// Takes the gathered violations by value so that they can be moved on. An empty vector means the
// request passed.
Check Rules(std::string_view record, std::vector<FieldViolation> violations) {
  if (violations.empty()) return Passed();
  return FieldRulesFailure(record, std::move(violations), "validation_failed");
}

}  // namespace

Check OrderValidatorImpl::ValidateUpdateOrderRequest(
    const util::Uuid& order_id, const contract::UpdateOrderRequest& request) const {
  if (Check id = ValidateOrderID(order_id); !id.ok()) return id;
  if (request.discount_amount.has_value()) {
    // The sign and the size are judged in whole cents, after the conversion, and a discount of 0
    // passes. The largest accepted value is 99999999.99.
    const util::Money discount = util::Money::FromDouble(*request.discount_amount);
    if (discount < util::Money()) return Refused("discount amount cannot be negative");
    if (!util::FitsAmountColumn(discount)) {
      return Refused("discount amount must be less than 100000000");
    }
  }
  std::vector<FieldViolation> violations;
  MaxLength(violations, "table_number", request.table_number, kTableNumberLength);
  MaxLength(violations, "status", request.status, kStatusLength);
  // The helper's own failure is dropped and replaced by a violation, so that metadata is reported
  // along with the other fields.
  if (!MetadataSize("metadata", request.metadata).ok()) {
    violations.push_back({"metadata", "max", std::to_string(constants::kMaxMetadataBytes)});
  }
  return Rules("UpdateOrderRequest", std::move(violations));
}

Check OrderValidatorImpl::ValidateSetOrderCustomerRequest(
    const util::Uuid& order_id, const contract::SetOrderCustomerRequest& request) const {
  if (Check id = ValidateOrderID(order_id); !id.ok()) return id;
  // The id is a plain value, not an optional, so the nil UUID stands for a customer that was not
  // given.
  if (request.customer_id.IsNil()) return Refused("customer ID is required");
  return Passed();
}

Check OrderValidatorImpl::ValidateVoidOrderRequest(
    const contract::VoidOrderRequest& request) const {
  std::vector<FieldViolation> violations;
  if (request.order_id.IsNil()) violations.push_back({"order_id", "required", ""});
  // An empty reason is "required" and gets no length rule.
  if (request.reason.empty()) {
    violations.push_back({"reason", "required", ""});
  } else {
    MaxLength(violations, "reason", request.reason, kReasonLength);
  }
  // The comparison is case-sensitive: "all" breaks "oneof".
  if (request.type.empty()) {
    violations.push_back({"type", "required", ""});
  } else if (request.type != kVoidAll && request.type != kVoidItem) {
    violations.push_back({"type", "oneof", "ALL ITEM"});
  }
  // Ties the list to the type: ITEM needs one, ALL does not. This tests for an absent list; an
  // empty one counts as given.
  if (request.type == kVoidItem && !request.items.has_value()) {
    violations.push_back({"items", "required_if", "Type ITEM"});
  }
  // Lines are checked whenever they were sent, also with type ALL.
  if (request.items.has_value()) {
    if (request.items->size() > constants::kMaxLinesPerOrder) {
      violations.push_back({"items", "max", std::to_string(constants::kMaxLinesPerOrder)});
    }
    for (std::size_t index = 0; index < request.items->size(); ++index) {
      const contract::VoidItemRequest& item = (*request.items)[index];
      // The index counts from 0, so a fault in the second line is reported under a name such as
      // "items[1].quantity".
      const std::string element = "items[" + std::to_string(index) + "].";
      if (item.order_item_id.IsNil()) {
        violations.push_back({element + "order_item_id", "required", ""});
      }
      // A quantity of 0 is taken as not given and breaks "required"; -2 breaks "min". The else
      // keeps it to one violation per quantity.
      if (item.quantity == 0) {
        violations.push_back({element + "quantity", "required", ""});
      } else if (item.quantity < 1) {
        violations.push_back({element + "quantity", "min", "1"});
      }
    }
  }
  return Rules("VoidOrderRequest", std::move(violations));
}

}  // namespace validator
