/*
 * Checks the inventory requests one rule at a time and answers with the first that fails, so the
 * order of the rules is part of the behaviour. Missing answers for absent values and Invalid for
 * unacceptable ones. Small helpers hold the rules that several requests share, and they let absent
 * optional values pass. The upper bound on units comes last wherever it applies.
 */
#include "internal/validator/inventory_validator.h"

#include <cstdint>
#include <optional>
#include <string>

#include "internal/util/paging.h"
#include "internal/util/quantity.h"
#include "internal/util/string_util.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

// In bytes, compared with size() below.
constexpr std::size_t kMaxReasonLength = 255;
// What the stock ledger records (util::kMaxStockUnits). Checked after every
// other rule, so that a request refused before still answers as it did.
constexpr std::int64_t kMaxUnits = util::kMaxStockUnits;

// Looks at the upper side alone; callers list NonNegative earlier for the lower one. The number in
// the message is written out, so it has to change together with util::kMaxStockUnits.
Check AtMostLedgerUnits(const char* field, const std::optional<std::int64_t>& value) {
  if (value.has_value() && *value > kMaxUnits) {
    return Invalid(std::string(field) + " must be at most 999999999");
  }
  return Passed();
}

Check NonNegative(const char* field, const std::optional<std::int64_t>& value) {
  if (value.has_value() && *value < 0) return Invalid(std::string(field) + " must be non-negative");
  return Passed();
}

// Pages count from 1. A limit of 100 passes and 101 is refused; the message spells the bound out,
// so it must follow util::kMaxLimit.
Check Paging(int page, int limit) {
  if (page < 1) return Invalid("page must be at least 1");
  if (limit < 1 || limit > util::kMaxLimit) return Invalid("limit must be between 1 and 100");
  return Passed();
}

// A query text the database must take as text.
Check QueryText(const char* field, const std::optional<std::string>& value) {
  if (value.has_value() && !util::IsDatabaseText(*value)) {
    return Invalid(std::string("invalid ") + field);
  }
  return Passed();
}

}  // namespace

Check InventoryValidatorImpl::ValidateAdjustInventoryRequest(
    const contract::AdjustInventoryRequest& request) const {
  if (request.product_id.IsNil()) return Missing("product_id is required");
  if (request.outlet_id.IsNil()) return Missing("outlet_id is required");
  if (request.delta == 0) return Invalid("delta cannot be zero");
  // A reason of nothing but spaces counts as missing. Trimming serves this test alone: the length
  // below is taken from the text as sent, surrounding spaces included.
  if (util::TrimSpace(request.reason).empty()) return Missing("reason is required");
  if (request.reason.size() > kMaxReasonLength) {
    return Invalid("reason must be between 1 and 255 characters");
  }
  // Both ends are allowed, so a delta of -999999999 passes. A request with a blank reason and too
  // large a delta is answered for the reason, because this rule stands last.
  if (request.delta > kMaxUnits || request.delta < -kMaxUnits) {
    return Invalid("delta must be between -999999999 and 999999999");
  }
  return Passed();
}

Check InventoryValidatorImpl::ValidateCreateInventoryRequest(
    const contract::CreateInventoryRequest& request) const {
  if (request.outlet_id.IsNil()) return Missing("outlet_id is required");
  if (request.product_id.IsNil()) return Missing("product_id is required");
  // A quantity of -5 fails the first entry and 1000000000 the third. If reorder_level is negative
  // as well, that too large quantity is answered for reorder_level, which is listed before it.
  return FirstFailure({NonNegative("quantity", request.quantity),
                       NonNegative("reorder_level", request.reorder_level),
                       AtMostLedgerUnits("quantity", request.quantity)});
}

Check InventoryValidatorImpl::ValidateListInventoryRequest(
    const contract::ListInventoryRequest& request) const {
  if (Check paging = Paging(request.page, request.limit); !paging) return paging;
  return SearchText(request.search);
}

Check InventoryValidatorImpl::ValidateUpdateInventoryRequest(
    const contract::UpdateInventoryRequest& request) const {
  // Tests presence, not value: a quantity sent as 0 is an update and passes.
  if (!request.quantity && !request.reorder_level) {
    return Missing("at least one field must be provided for update");
  }
  return FirstFailure({NonNegative("quantity", request.quantity),
                       NonNegative("reorder_level", request.reorder_level),
                       AtMostLedgerUnits("quantity", request.quantity)});
}

Check InventoryValidatorImpl::ValidateListInventoryMovementsRequest(
    const contract::ListInventoryMovementsRequest& request) const {
  if (Check paging = Paging(request.page, request.limit); !paging) return paging;
  // Compared just when both ends are given, so a range may be open on either side. Equal ends
  // pass.
  if (request.date_from && request.date_to && *request.date_from > *request.date_to) {
    return Invalid("date_from cannot be after date_to");
  }
  return FirstFailure({QueryText("movement_type", request.movement_type),
                       QueryText("reference_type", request.reference_type),
                       SearchText(request.search)});
}

}  // namespace validator
