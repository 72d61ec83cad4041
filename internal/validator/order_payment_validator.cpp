#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "internal/constants/metadata_limits.h"
#include "internal/constants/order_limits.h"
#include "internal/util/money.h"
#include "internal/validator/order_checks.h"
#include "internal/validator/order_validator.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

using order_checks::MaxLength;
using order_checks::Refused;

// The columns a payment's texts go into.
constexpr std::size_t kTransactionIDLength = 255;
constexpr std::size_t kSplitDescriptionLength = 255;
// The largest amount an amount column (numeric(10,2)) holds, as the "max" rule names it.
constexpr std::string_view kMaxAmount = "99999999.99";

// An amount that must be present (not 0), at least 0 and fit its column.
void AmountRules(std::vector<FieldViolation>& violations, const std::string& field, double amount) {
  if (amount == 0) {
    violations.push_back({field, "required", ""});
  } else if (amount < 0) {
    violations.push_back({field, "min", "0"});
  } else if (!util::FitsAmountColumn(util::Money::FromDouble(amount))) {
    violations.push_back({field, "max", std::string(kMaxAmount)});
  }
}

// A split figure, when present (not 0), is at least 1.
void SplitRule(std::vector<FieldViolation>& violations, const std::string& field,
               std::int64_t value) {
  if (value != 0 && value < 1) violations.push_back({field, "min", "1"});
}

}  // namespace

Check OrderValidatorImpl::ValidateCreatePaymentRequest(
    const contract::CreatePaymentRequest& request) const {
  std::vector<FieldViolation> violations;
  if (request.order_id.IsNil()) violations.push_back({"order_id", "required", ""});
  if (request.payment_method_id.IsNil()) {
    violations.push_back({"payment_method_id", "required", ""});
  }
  AmountRules(violations, "amount", request.amount);
  MaxLength(violations, "transaction_id", request.transaction_id, kTransactionIDLength);
  SplitRule(violations, "split_number", request.split_number);
  SplitRule(violations, "split_total", request.split_total);
  MaxLength(violations, "split_description", request.split_description, kSplitDescriptionLength);
  // One share per order item is the most a payment needs; the bound keeps
  // what one request writes as small as an order.
  if (request.payment_order_items.size() > constants::kMaxLinesPerOrder) {
    violations.push_back(
        {"payment_order_items", "max", std::to_string(constants::kMaxLinesPerOrder)});
  }
  for (std::size_t index = 0; index < request.payment_order_items.size(); ++index) {
    const contract::CreatePaymentOrderItemRequest& share = request.payment_order_items[index];
    const std::string field = "payment_order_items[" + std::to_string(index) + "].";
    if (share.order_item_id.IsNil())
      violations.push_back({field + "order_item_id", "required", ""});
    AmountRules(violations, field + "amount", share.amount);
  }
  if (!MetadataSize("metadata", request.metadata).ok()) {
    violations.push_back({"metadata", "max", std::to_string(constants::kMaxMetadataBytes)});
  }
  if (!violations.empty()) {
    return FieldRulesFailure("CreatePaymentRequest", std::move(violations), "validation_failed");
  }

  // In whole cents: an amount below half a cent is no amount, and the shares
  // add up exactly or not at all.
  if (util::Money::FromDouble(request.amount) <= util::Money()) {
    return Refused("payment amount must be greater than zero");
  }
  if (request.payment_order_items.empty()) return Passed();
  util::Money shares;
  for (std::size_t index = 0; index < request.payment_order_items.size(); ++index) {
    const util::Money share = util::Money::FromDouble(request.payment_order_items[index].amount);
    if (share <= util::Money()) {
      return Refused("payment item amount must be greater than zero for item " +
                     std::to_string(index + 1));
    }
    shares += share;
  }
  if (shares != util::Money::FromDouble(request.amount)) {
    return Refused("sum of payment item amounts must equal total payment amount");
  }
  return Passed();
}

}  // namespace validator
