/*
 * Checks refunds of an order and of a payment in two stages. RefundRules first gathers the broken
 * field rules of the body, and if there are some they are the answer. Then ServiceCheck failures
 * follow one at a time: the ids passed beside the body, the shape of the request, and whether the
 * amount is still above zero in whole cents. A bad body is thus answered before a nil order, user
 * or payment id.
 */
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/constants/order_limits.h"
#include "internal/contract/order_refund_contract.h"
#include "internal/util/money.h"
#include "internal/validator/order_validator.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

constexpr std::size_t kReasonLength = 255;  // the refund_reason columns
// The largest amount a decimal(10,2) column holds, as a rule's parameter.
constexpr const char* kLargestAmount = "99999999.99";

// The message goes out as given; a caller that wants the "validation error: " prefix adds it.
Check ServiceCheck(std::string message) {
  return ValidationFailure{std::move(message), "internal_error", {}};
}

// Compares after conversion to cents, which catches what the "min" rule cannot: 0.004 is not below
// 0, but it is no whole cent and counts as zero.
bool AtMostZero(double amount) { return util::Money::FromDouble(amount) <= util::Money(); }

// The broken field rules of a refund request, in field order.
class RefundRules {
 public:
  void Reason(const std::string& field, const std::optional<std::string>& reason) {
    // The "255" is written out and has to follow kReasonLength. An absent reason must not break
    // the rule, since it is optional.
    if (!TextFits(field, reason, kReasonLength).ok()) Break(field, "max", "255");
  }
  // At least 0, and what an amount column holds.
  void Amount(const std::string& field, const std::optional<double>& amount) {
    // An absent amount breaks nothing. The payment refund passes a plain double, which becomes a
    // present optional and is therefore checked in full.
    if (!amount.has_value()) return;
    if (*amount < 0) Break(field, "min", "0");
    if (!util::FitsAmountColumn(util::Money::FromDouble(*amount))) {
      Break(field, "max", kLargestAmount);
    }
  }
  void Break(const std::string& field, const char* tag, std::string param) {
    violations_.push_back({field, tag, std::move(param)});
  }

  Check Result(std::string_view record) {
    if (violations_.empty()) return Passed();
    // Moves the violations out, so Result is to be called once, after the last rule.
    return FieldRulesFailure(record, std::move(violations_), "validation_failed");
  }

 private:
  std::vector<FieldViolation> violations_;
};

}  // namespace

Check OrderValidatorImpl::ValidateRefundOrderRequest(
    const util::Uuid& order_id, const util::Uuid& user_id,
    const contract::RefundOrderRequest& request) const {
  RefundRules rules;
  // The calls run in the order in which the violations are to be listed: the request's own fields,
  // then its lines.
  rules.Reason("reason", request.reason);
  rules.Amount("refund_amount", request.refund_amount);
  if (request.order_items.size() > constants::kMaxLinesPerOrder) {
    rules.Break("order_items", "max", std::to_string(constants::kMaxLinesPerOrder));
  }
  for (std::size_t index = 0; index < request.order_items.size(); ++index) {
    const contract::RefundOrderItemRequest& item = request.order_items[index];
    const std::string line = "order_items[" + std::to_string(index) + "].";
    if (item.order_item_id.IsNil()) rules.Break(line + "order_item_id", "required", "");
    // A quantity of 0 is let through here as one not given, unlike in a void request; -1 breaks
    // "min".
    if (item.refund_quantity != 0 && item.refund_quantity < 1) {
      rules.Break(line + "refund_quantity", "min", "1");
    }
    rules.Amount(line + "refund_amount", item.refund_amount);
    rules.Reason(line + "reason", item.reason);
  }
  if (Check checked = rules.Result("RefundOrderRequest"); !checked.ok()) return checked;

  // The lines' own checks (an id, no negative quantity or amount) are field
  // rules above, so only the request's shape is left.
  if (order_id.IsNil()) return ServiceCheck("invalid order ID");
  if (user_id.IsNil()) return ServiceCheck("invalid user ID");
  const std::string invalid = "validation error: ";
  // The two flags pick the kind of refund, and exactly one must be set. An amount sent as 0 still
  // sets by_amount: alone it is refused as not greater than zero, and together with lines as
  // specifying both.
  const bool by_amount = request.refund_amount.has_value();
  const bool by_items = !request.order_items.empty();
  if (!by_amount && !by_items) {
    return ServiceCheck(invalid + "must specify either refund amount or order items to refund");
  }
  if (by_amount && by_items) {
    return ServiceCheck(invalid + "cannot specify both refund amount and order items");
  }
  // by_amount guards the dereference, since a refund by lines has no amount of its own.
  if (by_amount && AtMostZero(*request.refund_amount)) {
    return ServiceCheck(invalid + "refund amount must be greater than zero");
  }
  return Passed();
}

Check OrderValidatorImpl::ValidateRefundPaymentRequest(
    const util::Uuid& payment_id, const contract::RefundPaymentRequest& request) const {
  RefundRules rules;
  // Here the amount is mandatory, so 0 means missing. Amount adds no second violation for it, as 0
  // is neither negative nor too large.
  if (request.refund_amount == 0) rules.Break("refund_amount", "required", "");
  rules.Amount("refund_amount", request.refund_amount);
  rules.Reason("reason", request.reason);
  if (Check checked = rules.Result("RefundPaymentRequest"); !checked.ok()) return checked;

  if (payment_id.IsNil()) return ServiceCheck("invalid payment ID");
  // Reached by amounts such as 0.004, which pass the field rules but come to no whole cent.
  if (AtMostZero(request.refund_amount)) {
    return ServiceCheck("refund amount must be greater than zero");
  }
  return Passed();
}

}  // namespace validator
