#include "internal/validator/payment_method_validator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/entities/payment_method.h"
#include "internal/util/paging.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

constexpr std::size_t kMaxNameLength = 100;
constexpr std::size_t kMaxProcessorLength = 100;

constexpr std::array<std::string_view, 5> kTypes = {
    entities::kPaymentMethodCash, entities::kPaymentMethodCard,
    entities::kPaymentMethodDigitalWallet, entities::kPaymentMethodQr, entities::kPaymentMethodEdc};
// The oneof rule's parameter: the accepted types, space-separated.
constexpr std::string_view kTypesParam = "cash card digital_wallet qr edc";

bool IsType(std::string_view text) {
  return std::find(kTypes.begin(), kTypes.end(), text) != kTypes.end();
}

// The broken field rules of one request, in field order: at most one per
// field, its first broken rule.
class FieldRules {
 public:
  explicit FieldRules(std::string_view record) : record_(record) {}

  // A required text: present, not empty.
  bool Required(std::string_view field, std::string_view text) {
    if (!text.empty()) return true;
    Break(field, "required", "");
    return false;
  }
  void Required(std::string_view field, const util::Uuid& id) {
    if (id.IsNil()) Break(field, "required", "");
  }
  void MaxLength(std::string_view field, std::string_view text, std::size_t max) {
    if (characterCount(text) > max) Break(field, "max", std::to_string(max));
  }
  // A JSON object beyond constants::kMaxMetadataBytes, with the bound as the parameter.
  void MaxJson(std::string_view field, const std::optional<contract::Json>& value) {
    if (!MetadataSize(field, value).ok())
      Break(field, "max", std::to_string(constants::kMaxMetadataBytes));
  }
  void OneOfTypes(std::string_view field, std::string_view text) {
    if (!IsType(text)) Break(field, "oneof", std::string(kTypesParam));
  }
  void Between(std::string_view field, int value, int min, std::optional<int> max) {
    if (value < min) {
      Break(field, "min", std::to_string(min));
    } else if (max.has_value() && value > *max) {
      Break(field, "max", std::to_string(*max));
    }
  }

  Check Result() const {
    if (violations_.empty()) return Passed();
    return FieldRulesFailure(record_, violations_, std::string(constants::kCodeDomainCheck));
  }

 private:
  void Break(std::string_view field, std::string tag, std::string param) {
    violations_.push_back({std::string(field), std::move(tag), std::move(param)});
  }

  std::string_view record_;
  std::vector<FieldViolation> violations_;
};

// The rules of a text that may be left out, or sent empty, to keep the stored value.
void OptionalName(FieldRules& rules, const std::optional<std::string>& name) {
  if (name.has_value() && !name->empty()) rules.MaxLength("name", *name, kMaxNameLength);
}

void OptionalType(FieldRules& rules, const std::optional<std::string>& type) {
  if (type.has_value() && !type->empty()) rules.OneOfTypes("type", *type);
}

void OptionalProcessor(FieldRules& rules, const std::optional<std::string>& processor) {
  if (processor.has_value()) rules.MaxLength("processor", *processor, kMaxProcessorLength);
}

}  // namespace

// An empty name or type and an unknown type break the field rules, which
// answer first, so no check of its own follows here.
Check PaymentMethodValidatorImpl::ValidateCreatePaymentMethodRequest(
    const contract::CreatePaymentMethodRequest& request) const {
  FieldRules rules("CreatePaymentMethodRequest");
  rules.Required("organization_id", request.organization_id);
  if (rules.Required("name", request.name)) {
    rules.MaxLength("name", request.name, kMaxNameLength);
  }
  if (rules.Required("type", request.type)) rules.OneOfTypes("type", request.type);
  OptionalProcessor(rules, request.processor);
  rules.MaxJson("configuration", request.configuration);
  return rules.Result();
}

Check PaymentMethodValidatorImpl::ValidateUpdatePaymentMethodRequest(
    const contract::UpdatePaymentMethodRequest& request) const {
  FieldRules rules("UpdatePaymentMethodRequest");
  OptionalName(rules, request.name);
  OptionalType(rules, request.type);
  OptionalProcessor(rules, request.processor);
  rules.MaxJson("configuration", request.configuration);
  if (Check checked = rules.Result(); !checked) return checked;
  // The rules let an empty name or type through; neither may be stored.
  if (request.name.has_value() && request.name->empty()) {
    return Missing("payment method name is required");
  }
  if (request.type.has_value() && request.type->empty()) {
    return Missing("payment method type is required");
  }
  return Passed();
}

// A page below 1, a limit outside 1 to 100 and an unknown type break the
// field rules; the search must be text the database can take.
Check PaymentMethodValidatorImpl::ValidateListPaymentMethodsRequest(
    const contract::ListPaymentMethodsRequest& request) const {
  FieldRules rules("ListPaymentMethodsRequest");
  OptionalType(rules, request.type);
  rules.Between("page", request.page, 1, std::nullopt);
  rules.Between("limit", request.limit, 1, util::kMaxLimit);
  if (Check checked = rules.Result(); !checked) return checked;
  return SearchText(request.search);
}

}  // namespace validator
