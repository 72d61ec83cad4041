/*
 * Declares the payment method service, abstract class first and then an implementation that
 * delegates to a shared processor. Two ways of listing are offered: one takes a request and
 * answers a list record, the other takes the scope alone and answers just the active methods as a
 * vector. The implementation keeps no scope or request between calls; whatever an operation needs
 * arrives in its arguments.
 */
#pragma once

#include <memory>
#include <vector>

#include "internal/contract/payment_method_contract.h"
#include "internal/processor/payment_method_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// Each operation acts inside the caller's organization (the scope) and
// answers the wire record, or the processor's error unchanged.
class PaymentMethodService {
 public:
  // Lets an owner hold the service by this base type; without a virtual destructor, deleting the
  // implementation through it would be undefined behaviour.
  virtual ~PaymentMethodService() = default;

  virtual util::Result<contract::PaymentMethodResponse> CreatePaymentMethod(
      const util::OrganizationScope& scope,
      const contract::CreatePaymentMethodRequest& request) = 0;
  // Success or an error is the whole answer, so a caller that wants the deleted record must fetch
  // it beforehand.
  virtual util::Status DeletePaymentMethod(const util::OrganizationScope& scope,
                                           const util::Uuid& id) = 0;
  virtual util::Result<std::vector<contract::PaymentMethodResponse>>
  GetActivePaymentMethodsByOrganization(const util::OrganizationScope& scope) = 0;
  virtual util::Result<contract::PaymentMethodResponse> GetPaymentMethodByID(
      const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Result<contract::ListPaymentMethodsResponse> ListPaymentMethods(
      const util::OrganizationScope& scope, const contract::ListPaymentMethodsRequest& request) = 0;
  virtual util::Result<contract::PaymentMethodResponse> UpdatePaymentMethod(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdatePaymentMethodRequest& request) = 0;
};

class PaymentMethodServiceImpl final : public PaymentMethodService {
 public:
  // Moves the pointer in, so the service becomes one of the processor's owners. A null pointer is
  // not detected here and would fail at the first call.
  explicit PaymentMethodServiceImpl(std::shared_ptr<processor::PaymentMethodProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::PaymentMethodResponse> CreatePaymentMethod(
      const util::OrganizationScope& scope,
      const contract::CreatePaymentMethodRequest& request) override;
  util::Status DeletePaymentMethod(const util::OrganizationScope& scope,
                                   const util::Uuid& id) override;
  util::Result<std::vector<contract::PaymentMethodResponse>> GetActivePaymentMethodsByOrganization(
      const util::OrganizationScope& scope) override;
  util::Result<contract::PaymentMethodResponse> GetPaymentMethodByID(
      const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<contract::ListPaymentMethodsResponse> ListPaymentMethods(
      const util::OrganizationScope& scope,
      const contract::ListPaymentMethodsRequest& request) override;
  util::Result<contract::PaymentMethodResponse> UpdatePaymentMethod(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdatePaymentMethodRequest& request) override;

 private:
  std::shared_ptr<processor::PaymentMethodProcessor> processor_;
};

}  // namespace service
