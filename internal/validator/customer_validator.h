#pragma once

#include "internal/contract/customer_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the customer endpoints; the first failure wins. The
// field rules come first ("VALIDATION_ERROR"), then each text is trimmed in
// place (the e-mail also lower-cased) and its length checked, in bytes; what
// the checks leave is what gets stored.
class CustomerValidator {
 public:
  virtual ~CustomerValidator() = default;

  virtual Check ValidateCreateCustomerRequest(contract::CreateCustomerRequest& request) const = 0;
  virtual Check ValidateListCustomersRequest(contract::ListCustomersRequest& request) const = 0;
  virtual Check ValidateSetDefaultCustomerRequest(
      const contract::SetDefaultCustomerRequest& request) const = 0;
  virtual Check ValidateUpdateCustomerRequest(contract::UpdateCustomerRequest& request) const = 0;
};

class CustomerValidatorImpl final : public CustomerValidator {
 public:
  Check ValidateCreateCustomerRequest(contract::CreateCustomerRequest& request) const override;
  Check ValidateListCustomersRequest(contract::ListCustomersRequest& request) const override;
  Check ValidateSetDefaultCustomerRequest(
      const contract::SetDefaultCustomerRequest& request) const override;
  Check ValidateUpdateCustomerRequest(contract::UpdateCustomerRequest& request) const override;
};

}  // namespace validator
