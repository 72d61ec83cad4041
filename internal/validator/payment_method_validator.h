#pragma once

#include "internal/contract/payment_method_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the payment-method endpoints. The field rules run
// first and report every broken one at once (code "304"); then the checks
// of their own, the first failure winning. Lengths count characters.
class PaymentMethodValidator {
 public:
  virtual ~PaymentMethodValidator() = default;

  virtual Check ValidateCreatePaymentMethodRequest(
      const contract::CreatePaymentMethodRequest& request) const = 0;
  virtual Check ValidateUpdatePaymentMethodRequest(
      const contract::UpdatePaymentMethodRequest& request) const = 0;
  virtual Check ValidateListPaymentMethodsRequest(
      const contract::ListPaymentMethodsRequest& request) const = 0;
};

class PaymentMethodValidatorImpl final : public PaymentMethodValidator {
 public:
  Check ValidateCreatePaymentMethodRequest(
      const contract::CreatePaymentMethodRequest& request) const override;
  Check ValidateUpdatePaymentMethodRequest(
      const contract::UpdatePaymentMethodRequest& request) const override;
  Check ValidateListPaymentMethodsRequest(
      const contract::ListPaymentMethodsRequest& request) const override;
};

}  // namespace validator
