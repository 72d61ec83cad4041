/*
 * Checks, stores and answers payment methods for one organization, leaving the storage work to the
 * repository. Create and update run in a transaction: they look the name up, write, and answer
 * with the row read back through the same executor. The look-up gives the usual clash its message,
 * while a writer that slips in between is stopped by the unique index and its error translated to
 * the same message. Reads and the delete hand the database itself to the repository, with no
 * transaction opened here. Repository errors get a short prefix on the way out that names the step
 * that failed.
 */
#include "internal/processor/payment_method_processor.h"

#include "internal/mappers/payment_method_mapper.h"
#include "internal/models/list_page.h"
#include "internal/util/paging.h"

namespace processor {
namespace {

// Shared by the look-up and the refused write, so a caller gets the same text whichever of the two
// detects the clash.
util::Error NameTaken(const std::string& name) {
  return util::Error("payment method with name '" + name +
                     "' already exists for this organization");
}

// A write the name index refused lost a race for the name: answered as the
// look-up before it would have been.
util::Error WriteFailure(const util::Error& error, const std::string& name,
                         const std::string& failure) {
  // Tested before wrapping: a unique violation becomes the name message, while any other failure
  // keeps its cause behind the given prefix.
  if (error.IsUniqueViolation()) return NameTaken(name);
  return error.Wrap(failure);
}

}  // namespace

util::Status PaymentMethodProcessorImpl::CheckNameFree(
    db::Executor& executor, const util::OrganizationScope& scope, const std::string& name,
    const std::optional<util::Uuid>& exclude_id) {
  // Two failures are kept apart: a look-up that could not run is wrapped as such, one that found a
  // holder yields the name message.
  util::Result<bool> taken = methods_->ExistsByName(executor, scope, name, exclude_id);
  if (!taken.ok()) return taken.error().Wrap("failed to check payment method name uniqueness");
  if (*taken) return NameTaken(name);
  return util::Ok();
}

util::Result<models::PaymentMethodResponse> PaymentMethodProcessorImpl::StoredMethod(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id,
    const std::string& failure) {
  // The executor is a parameter so that create and update can read inside their transaction, while
  // the single read passes the database.
  util::Result<entities::PaymentMethod> stored = methods_->GetByID(executor, scope, id);
  if (!stored.ok()) return stored.error().Wrap(failure);
  return mappers::PaymentMethodEntityToResponse(*stored);
}

util::Result<models::PaymentMethodResponse> PaymentMethodProcessorImpl::CreatePaymentMethod(
    const util::OrganizationScope& scope, const models::CreatePaymentMethodRequest& request) {
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::PaymentMethodResponse> {
    if (util::Status free = CheckNameFree(tx, scope, request.name, std::nullopt); !free.ok()) {
      return free.error();
    }
    entities::PaymentMethod method = mappers::CreatePaymentMethodRequestToEntity(request);
    // method.id must hold the stored id once Create returns, since the read-back below finds the
    // row by it.
    if (util::Status inserted = methods_->Create(tx, scope, method); !inserted.ok()) {
      return WriteFailure(inserted.error(), request.name, "failed to create payment method");
    }
    return StoredMethod(tx, scope, method.id, "failed to retrieve created payment method");
  });
}

util::Result<models::PaymentMethodResponse> PaymentMethodProcessorImpl::GetPaymentMethodByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  return StoredMethod(*db_, scope, id, "payment method not found");
}

util::Result<models::ListPaymentMethodsResponse> PaymentMethodProcessorImpl::ListPaymentMethods(
    const util::OrganizationScope& scope, const models::ListPaymentMethodsRequest& request) {
  const repository::PaymentMethodFilter filter{request.type, request.is_active, request.search};
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::PaymentMethod>> found =
      methods_->List(*db_, scope, filter, page.limit, page.Offset());
  if (!found.ok()) return found.error().Wrap("failed to list payment methods");
  return models::BuildListPage(*found, page, models::EmptyListPages::kZero,
                               mappers::PaymentMethodEntityToResponse);
}

util::Result<models::PaymentMethodResponse> PaymentMethodProcessorImpl::UpdatePaymentMethod(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const models::UpdatePaymentMethodRequest& request) {
  // The row stays locked from read to save, so a concurrent update of other
  // fields cannot be lost between them.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::PaymentMethodResponse> {
    util::Result<entities::PaymentMethod> method = methods_->GetByIDForUpdate(tx, scope, id);
    if (!method.ok()) return method.error().Wrap("payment method not found");
    // Only a changed name can clash with another method.
    if (request.name.has_value() && *request.name != method->name) {
      // Passing id leaves the method's own row out of the look-up. The outer test already skips a
      // request that repeats the stored name, say 'Cash' over 'Cash'.
      if (util::Status free = CheckNameFree(tx, scope, *request.name, id); !free.ok()) {
        return free.error();
      }
    }
    // Has to follow the name comparison above, which needs the stored name still in the entity.
    mappers::UpdatePaymentMethodEntityFromRequest(*method, request);
    if (util::Status saved = methods_->Update(tx, scope, *method); !saved.ok()) {
      // Uses the entity's name because request.name may be absent here.
      return WriteFailure(saved.error(), method->name, "failed to update payment method");
    }
    return StoredMethod(tx, scope, id, "failed to retrieve updated payment method");
  });
}

util::Status PaymentMethodProcessorImpl::DeletePaymentMethod(const util::OrganizationScope& scope,
                                                             const util::Uuid& id) {
  // One statement: a row it does not find is another organization's or none.
  util::Status deleted = methods_->Delete(*db_, scope, id);
  if (deleted.ok()) return deleted;
  // Tested apart so that a missing row and a failed statement get different prefixes.
  if (deleted.error().IsNotFound()) return deleted.error().Wrap("payment method not found");
  return deleted.error().Wrap("failed to delete payment method");
}

util::Result<std::vector<models::PaymentMethodResponse>>
PaymentMethodProcessorImpl::GetActivePaymentMethodsByOrganization(
    const util::OrganizationScope& scope) {
  util::Result<std::vector<entities::PaymentMethod>> active =
      methods_->GetActiveByOrganizationID(*db_, scope);
  if (!active.ok()) return active.error().Wrap("failed to get active payment methods");
  // An empty result from the repository gives an empty vector, not an error.
  std::vector<models::PaymentMethodResponse> out;
  out.reserve(active->size());
  for (const entities::PaymentMethod& method : *active) {
    out.push_back(mappers::PaymentMethodEntityToResponse(method));
  }
  return out;
}

}  // namespace processor
