/*
 * Offers the payment-method operations as an abstract class plus a final implementation over a
 * shared processor. Most of them take the organization as their first argument, while
 * ListPaymentMethods gets nothing but its request. Organization and method ids are both
 * util::Uuid, so a swapped pair compiles without complaint and the argument order has to be
 * watched at each call.
 */
#pragma once

#include <memory>

#include "internal/contract/payment_method_contract.h"
#include "internal/contract/response.h"
#include "internal/processor/payment_method_processor.h"

namespace service {

// Each operation answers the finished envelope inside the caller's
// organization; a processor failure becomes one error of entity
// "payment_method" with the operation's code (PAYMENT_METHOD_CREATE_ERROR,
// ...), which no status is mapped to: the answer is a 500.
class PaymentMethodService {
 public:
  virtual ~PaymentMethodService() = default;

  virtual contract::Response CreatePaymentMethod(
      const util::Uuid& organization_id, const contract::CreatePaymentMethodRequest& request) = 0;
  // Success carries a message object, not the deleted method.
  virtual contract::Response DeletePaymentMethod(const util::Uuid& organization_id,
                                                 const util::Uuid& id) = 0;
  // Unlike ListPaymentMethods, this takes no paging input and answers a bare array of methods
  // instead of a list record.
  virtual contract::Response GetActivePaymentMethodsByOrganization(
      const util::Uuid& organization_id) = 0;
  virtual contract::Response GetPaymentMethodByID(const util::Uuid& organization_id,
                                                  const util::Uuid& id) = 0;
  virtual contract::Response ListPaymentMethods(
      const contract::ListPaymentMethodsRequest& request) = 0;
  virtual contract::Response UpdatePaymentMethod(
      const util::Uuid& organization_id, const util::Uuid& id,
      const contract::UpdatePaymentMethodRequest& request) = 0;
};

class PaymentMethodServiceImpl final : public PaymentMethodService {
 public:
  // explicit keeps a bare processor pointer from turning into a service by implicit conversion.
  // The pointer must not be null, since the operations use it unchecked.
  explicit PaymentMethodServiceImpl(std::shared_ptr<processor::PaymentMethodProcessor> processor)
      : processor_(std::move(processor)) {}

  contract::Response CreatePaymentMethod(
      const util::Uuid& organization_id,
      const contract::CreatePaymentMethodRequest& request) override;
  contract::Response DeletePaymentMethod(const util::Uuid& organization_id,
                                         const util::Uuid& id) override;
  contract::Response GetActivePaymentMethodsByOrganization(
      const util::Uuid& organization_id) override;
  contract::Response GetPaymentMethodByID(const util::Uuid& organization_id,
                                          const util::Uuid& id) override;
  contract::Response ListPaymentMethods(
      const contract::ListPaymentMethodsRequest& request) override;
  contract::Response UpdatePaymentMethod(
      const util::Uuid& organization_id, const util::Uuid& id,
      const contract::UpdatePaymentMethodRequest& request) override;

 private:
  // Set by the constructor and the object's sole state, so an operation leaves nothing behind in
  // the service itself.
  std::shared_ptr<processor::PaymentMethodProcessor> processor_;
};

}  // namespace service
