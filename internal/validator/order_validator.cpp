/*
 * Checks order requests in two stages. The first stops at the first failure and covers ids, the
 * presence of lines, and each line's product, quantity and price. The second gathers broken
 * lengths, counts and JSON sizes in a FieldRules object and turns them into one answer, so a
 * client sees that list only once the first stage passes. Listing works the other way round: page
 * and limit violations are gathered first, and the filter texts are looked at only when the paging
 * holds. No state outlives a call.
 */
#include "internal/validator/order_validator.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/constants/order_limits.h"
#include "internal/util/paging.h"
#include "internal/util/string_util.h"
#include "internal/validator/order_checks.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

using order_checks::Refused;

// The codes of the order answers: the checks of their own, then the field rules.
constexpr std::string_view kCheckCode = "internal_error";
// Also the code of a list filter text the database cannot take, although that failure carries no
// violations.
constexpr std::string_view kRulesCode = "validation_failed";

// The column lengths of what a client writes into an order and its lines.
constexpr std::size_t kTableNumberLength = 20;
constexpr std::size_t kOrderTypeLength = 50;
constexpr std::size_t kCustomerNameLength = 255;  // a customer's name column
constexpr std::size_t kLineNotesLength = 500;

// The first broken line, numbered from 1 in request order.
Check CheckLines(const std::vector<contract::CreateOrderItemRequest>& lines) {
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const contract::CreateOrderItemRequest& line = lines[index];
    // FieldRules::Lines counts from 0 instead: the second line is "item 2" here and
    // "order_items[1]." there.
    const std::string number = std::to_string(index + 1);
    if (line.product_id.IsNil()) return Refused("product ID is required for item " + number);
    if (line.quantity <= 0) {
      return Refused("quantity must be greater than zero for item " + number);
    }
    // A price left out passes, and so does a price of 0.
    if (line.unit_price.has_value() && *line.unit_price < 0) {
      return Refused("unit price cannot be negative for item " + number);
    }
  }
  return Passed();
}

// The broken field rules of one request, in field order.
class FieldRules {
 public:
  explicit FieldRules(std::string_view record) : record_(record) {}

  void MaxLength(const std::string& field, const std::optional<std::string>& text,
                 std::size_t length) {
    // Only the outcome of TextFits is used. Its own message is dropped, and the violation is built
    // from the field and the bound.
    if (!TextFits(field, text, length).ok()) Break(field, length);
  }
  void MaxLines(std::size_t lines) {
    // An order with exactly the limit passes.
    if (lines > constants::kMaxLinesPerOrder) Break("order_items", constants::kMaxLinesPerOrder);
  }
  // A JSON value beyond constants::kMaxMetadataBytes, as the checker names it.
  void MaxJson(const std::string& field, const std::optional<contract::Json>& value) {
    if (!MetadataSize(field, value).ok()) Break(field, constants::kMaxMetadataBytes);
  }
  // Too many lines do not end the walk: the count violation comes first, then those of the single
  // lines.
  void Lines(const std::vector<contract::CreateOrderItemRequest>& lines) {
    MaxLines(lines.size());
    for (std::size_t index = 0; index < lines.size(); ++index) {
      const std::string line = "order_items[" + std::to_string(index) + "].";
      MaxJson(line + "modifiers", lines[index].modifiers);
      MaxLength(line + "notes", lines[index].notes, kLineNotesLength);
      MaxJson(line + "metadata", lines[index].metadata);
    }
  }

  // Moves the violations out, so it is called once, after the last rule.
  Check Result() {
    if (violations_.empty()) return Passed();
    return FieldRulesFailure(record_, std::move(violations_), std::string(kRulesCode));
  }

 private:
  // The rules gathered here are upper bounds, hence the fixed "max". Notes that are too long on
  // the first line give {"order_items[0].notes", "max", "500"}.
  void Break(const std::string& field, std::size_t param) {
    violations_.push_back({field, "max", std::to_string(param)});
  }

  // A view, not a copy: the text passed in must outlive this object. The callers here pass string
  // literals.
  std::string_view record_;
  std::vector<FieldViolation> violations_;
};

}  // namespace

Check OrderValidatorImpl::ValidateCreateOrderRequest(
    const util::OrganizationScope& scope, const contract::CreateOrderRequest& request) const {
  if (scope.organization_id().IsNil()) return Refused("organization ID is required");
  if (request.outlet_id.IsNil()) return Refused("outlet ID is required");
  if (request.user_id.IsNil()) return Refused("user ID is required");
  if (request.order_items.empty()) return Refused("order must have at least one item");
  // Runs before the line limit is checked, so an order with too many lines and a zero quantity is
  // answered for the quantity.
  if (Check lines = CheckLines(request.order_items); !lines.ok()) return lines;
  // Violations are reported in call order, so moving a call below changes the order of the fields
  // in the answer.
  FieldRules rules("CreateOrderRequest");
  rules.MaxLength("table_number", request.table_number, kTableNumberLength);
  rules.MaxLength("order_type", request.order_type, kOrderTypeLength);
  rules.Lines(request.order_items);
  rules.MaxLength("customer_name", request.customer_name, kCustomerNameLength);
  return rules.Result();
}

Check OrderValidatorImpl::ValidateAddToOrderRequest(
    const util::Uuid& order_id, const contract::AddToOrderRequest& request) const {
  // A nil order id is answered before the lines are read.
  if (Check id = ValidateOrderID(order_id); !id.ok()) return id;
  if (request.order_items.empty()) return Refused("must add at least one item");
  if (Check lines = CheckLines(request.order_items); !lines.ok()) return lines;
  FieldRules rules("AddToOrderRequest");
  rules.Lines(request.order_items);
  rules.MaxJson("metadata", request.metadata);
  return rules.Result();
}

Check OrderValidatorImpl::ValidateOrderID(const util::Uuid& order_id) const {
  // Built directly with an empty violation list, as no field rule is involved.
  if (order_id.IsNil()) return ValidationFailure{"invalid order ID", std::string(kCheckCode), {}};
  return Passed();
}

Check OrderValidatorImpl::ValidateListOrdersRequest(
    const models::ListOrdersRequest& request) const {
  std::vector<FieldViolation> violations;
  // Page and limit are judged separately: page 0 with limit 0 gives two violations, both "min"
  // with parameter "1".
  if (request.page < 1) violations.push_back({"page", "min", "1"});
  if (request.limit < 1) violations.push_back({"limit", "min", "1"});
  if (request.limit > util::kMaxLimit) {
    violations.push_back({"limit", "max", std::to_string(util::kMaxLimit)});
  }
  if (!violations.empty()) {
    return FieldRulesFailure("ListOrdersRequest", std::move(violations), std::string(kRulesCode));
  }
  // The texts filter by equality or pattern in the database, which takes
  // only valid UTF-8 without NUL characters.
  for (const auto& [name, text] :
       {std::pair{"search", std::optional(request.search)},
        std::pair{"order_type", request.order_type}, std::pair{"status", request.status},
        std::pair{"payment_status", request.payment_status}}) {
    // A filter left out is skipped, and the first unusable one names the failure, such as "invalid
    // search". Wrapping the search in std::optional gives its pair the same type as the others,
    // which the braced list needs.
    if (text.has_value() && !util::IsDatabaseText(*text)) {
      return ValidationFailure{std::string("invalid ") + name, std::string(kRulesCode), {}};
    }
  }
  return Passed();
}

}  // namespace validator
