/*
 * Checks the bodies and the list query of the table endpoints. A body first goes through a
 * FieldRules object, which gathers its broken rules and turns them into one failure; later checks,
 * where there are some, run just when that result passed. The list query has no such stage and
 * returns at its first bad parameter. Results of the shared helpers pass through WithDomainCode
 * before they leave, so that they carry the same code as the rest. The requests are taken by const
 * reference and stay as sent.
 */
#include "internal/validator/dining_table_validator.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/entities/dining_table.h"
#include "internal/util/string_util.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

constexpr std::size_t kMaxTableNameLength = 100;  // tables.table_name
// Both capacity bounds are inclusive: 1 and 20 pass, 21 breaks "max".
constexpr std::int64_t kMinCapacity = 1;
constexpr std::int64_t kMaxCapacity = 20;
// The oneof rule's parameter: the table statuses, space-separated.
constexpr std::string_view kStatusesParam = "available occupied reserved cleaning maintenance";

// Every failure of these endpoints answers with the domain's check code.
Check Refuse(std::string message) {
  return ValidationFailure{std::move(message), std::string(constants::kCodeDomainCheck), {}};
}

// A failed check of the helpers, with the domain's code.
Check WithDomainCode(Check check) {
  // A passed check has no failure to read, so it must leave before check->message is touched. Of a
  // failed one just the message is kept; the new failure has an empty violation list.
  if (check) return check;
  return Refuse(check->message);
}

// The broken field rules of one request, in field order: at most one per
// field, its first broken rule.
class FieldRules {
 public:
  // A value present for "required": a number not 0, a text not empty.
  bool Required(std::string_view field, bool present) {
    // The result lets the caller skip further rules for a missing value, which is how a field ends
    // up with one violation: a capacity of 0 is reported as "required" and not as "min" too.
    if (!present) Break(field, "required", "");
    return present;
  }
  void MaxLength(std::string_view field, std::string_view text, std::size_t max) {
    // Characters are counted, not bytes, so a name of 100 two-byte letters passes although it
    // takes 200 bytes.
    if (characterCount(text) > max) Break(field, "max", std::to_string(max));
  }
  void Between(std::string_view field, std::int64_t value, std::int64_t min, std::int64_t max) {
    if (value < min) {
      Break(field, "min", std::to_string(min));
    } else if (value > max) {
      Break(field, "max", std::to_string(max));
    }
  }
  void AtLeastZero(std::string_view field, double value) {
    if (value < 0) Break(field, "min", "0");
  }
  void OneOfStatuses(std::string_view field, std::string_view status) {
    // IsTableStatus decides, while kStatusesParam merely supplies the list put into the violation.
    // A new status therefore has to be added in both places.
    if (!entities::IsTableStatus(status)) Break(field, "oneof", std::string(kStatusesParam));
  }

  // The sentences of the broken rules, or passed.
  Check Result() const {
    // The message is left empty because formatValidationError gets the violations to build the
    // sentences from.
    if (violations_.empty()) return Passed();
    return formatValidationError(
        ValidationFailure{"", std::string(constants::kCodeDomainCheck), violations_});
  }

 private:
  void Break(std::string_view field, std::string tag, std::string param) {
    // Violations keep the order of the calls, so the order of the rules in a validator is the
    // order of the sentences in the answer.
    violations_.push_back({std::string(field), std::move(tag), std::move(param)});
  }

  std::vector<FieldViolation> violations_;
};

// The zero time of the clients' own clocks, 0001-01-01T00:00:00Z: sent for
// a time they never set, so it counts as missing.
bool IsZeroTime(util::Timestamp time) {
  constexpr std::chrono::sys_days kZeroDay{std::chrono::year{1} / std::chrono::January / 1};
  // The match is exact: a time one second after that midnight counts as set.
  return time == util::Timestamp(kZeroDay);
}

// Catches what "required" lets through: a name of three spaces is not empty, but is once trimmed.
// An absent name passes, so that an update may leave it out. The trimming is done for the test
// alone.
Check NameNotBlank(const std::optional<std::string>& name) {
  if (name.has_value() && util::TrimSpace(*name).empty()) {
    return Refuse("table_name cannot be empty");
  }
  return Passed();
}

// What the columns can hold: the metadata's size and the positions' numeric(10,2).
Check StoredValuesFit(const std::optional<contract::Json>& metadata,
                      const std::optional<double>& position_x,
                      const std::optional<double>& position_y) {
  // The braced list is evaluated in full before FirstFailure sees it, so each check must cope with
  // absent values by itself. The order of the list decides which failure is answered: metadata,
  // then position_x, then position_y.
  return WithDomainCode(
      FirstFailure({MetadataSize("metadata", metadata), FitsNumeric10_2("position_x", position_x),
                    FitsNumeric10_2("position_y", position_y)}));
}

}  // namespace

Check TableValidatorImpl::ValidateCreateTableRequest(
    const contract::CreateTableRequest& request) const {
  FieldRules rules;
  rules.Required("OutletID", !request.outlet_id.IsNil());
  if (rules.Required("TableName", !request.table_name.empty())) {
    rules.MaxLength("TableName", request.table_name, kMaxTableNameLength);
  }
  // A position of exactly 0 counts as missing here, while negative ones are let through to the
  // column check. An update has no such rule for positions.
  rules.Required("PositionX", request.position_x != 0);
  rules.Required("PositionY", request.position_y != 0);
  // An absent capacity and a sent 0 become the same case, "required". Other values go on to the
  // range: -3 breaks "min" and 21 breaks "max".
  const std::int64_t capacity = request.capacity.value_or(0);
  if (rules.Required("Capacity", capacity != 0)) {
    rules.Between("Capacity", capacity, kMinCapacity, kMaxCapacity);
  }
  // Stops here so that the answer lists the field rules alone, without mixing in a failure of the
  // later checks.
  if (Check checked = rules.Result(); !checked) return checked;
  return FirstFailure({NameNotBlank(request.table_name),
                       StoredValuesFit(request.metadata, request.position_x, request.position_y)});
}

Check TableValidatorImpl::ValidateUpdateTableRequest(
    const contract::UpdateTableRequest& request) const {
  FieldRules rules;
  // Fields left out of an update are not checked. A name sent empty passes the length rule and is
  // refused by NameNotBlank below; a capacity sent as 0 breaks "min" here, not "required" as on
  // create.
  if (request.table_name.has_value()) {
    rules.MaxLength("TableName", *request.table_name, kMaxTableNameLength);
  }
  if (request.status.has_value()) rules.OneOfStatuses("Status", *request.status);
  if (request.capacity.has_value()) {
    rules.Between("Capacity", *request.capacity, kMinCapacity, kMaxCapacity);
  }
  if (Check checked = rules.Result(); !checked) return checked;
  return FirstFailure({NameNotBlank(request.table_name),
                       StoredValuesFit(request.metadata, request.position_x, request.position_y)});
}

Check TableValidatorImpl::ValidateOccupyTableRequest(
    const contract::OccupyTableRequest& request) const {
  FieldRules rules;
  rules.Required("OrderID", !request.order_id.IsNil());
  // has_value() has to come first, since the time is dereferenced right after it.
  rules.Required("StartTime", request.start_time.has_value() && !IsZeroTime(*request.start_time));
  return rules.Result();
}

Check TableValidatorImpl::ValidateReleaseTableRequest(
    const contract::ReleaseTableRequest& request) const {
  FieldRules rules;
  // An amount of 0 is "required" and a negative one is "min"; the nesting keeps the two from being
  // reported together.
  if (rules.Required("PaymentAmount", request.payment_amount != 0)) {
    rules.AtLeastZero("PaymentAmount", request.payment_amount);
  }
  if (Check checked = rules.Result(); !checked) return checked;
  return WithDomainCode(FitsNumeric10_2("payment_amount", request.payment_amount));
}

// The parameters arrive as text and an absent one is skipped. The order of the blocks decides
// which message is answered when several are bad.
Check TableValidatorImpl::ValidateListTablesQuery(const contract::ListTablesQuery& query) const {
  if (query.organization_id.has_value() && !util::Uuid::Parse(*query.organization_id)) {
    return Refuse("invalid organization_id format");
  }
  if (query.outlet_id.has_value() && !util::Uuid::Parse(*query.outlet_id)) {
    return Refuse("invalid outlet_id format");
  }
  if (query.status.has_value() && !entities::IsTableStatus(*query.status)) {
    return Refuse("invalid table status: " + *query.status);
  }
  // The comparison is exact, so "TRUE", "1" and a present but empty value are refused.
  if (query.is_active.has_value() && *query.is_active != "true" && *query.is_active != "false") {
    return Refuse("is_active must be 'true' or 'false'");
  }
  return WithDomainCode(SearchText(query.search));
}

}  // namespace validator
