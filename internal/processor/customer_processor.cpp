/*
 * Carries out the customer rules on top of the customer repository and maps the entities it
 * returns to responses. Uniqueness of e-mails is left to the database index: a write is tried, and
 * its unique violation becomes a refusal. Deleting and updating lock the row inside a transaction,
 * while the other operations run directly on the database handle. Small helpers keep the error
 * texts and the step from entity to response the same across the methods.
 */
#include "internal/processor/customer_processor.h"

#include "internal/mappers/customer_mapper.h"
#include "internal/util/paging.h"

namespace processor {
namespace {

// One text for each operation that starts from a customer id, so reading, updating, deleting and
// choosing a default report a failed lookup alike.
constexpr std::string_view kNotFound = "customer not found";

// The e-mail index refused the write: another customer of the organization
// has the address, committed before or at the same moment.
util::Error EmailTaken() {
  return util::Error("email already exists for this organization", util::ErrorKind::kRefused);
}

// Common error path of create and update. A unique violation is replaced by the e-mail refusal,
// without the database's own text; any other error is kept and wrapped with the step that failed.
util::Error WriteFailure(const util::Error& error, std::string_view step) {
  if (error.IsUniqueViolation()) return EmailTaken();
  return error.Wrap(step);
}

// The match is exact, including case: "email" gives kEmail, while "Email" or an empty text gives
// nullopt. An unknown field is therefore no error here; the filter just carries no sort field.
std::optional<repository::CustomerSortField> SortField(const std::string& sort_by) {
  if (sort_by == "name") return repository::CustomerSortField::kName;
  if (sort_by == "email") return repository::CustomerSortField::kEmail;
  if (sort_by == "created_at") return repository::CustomerSortField::kCreatedAt;
  if (sort_by == "updated_at") return repository::CustomerSortField::kUpdatedAt;
  return std::nullopt;
}

// Shared tail of the methods that end in one repository call: the error is wrapped with the given
// text, or the entity is mapped. The entity is only dereferenced after the ok test.
util::Result<models::CustomerResponse> Answer(const util::Result<entities::Customer>& customer,
                                              std::string_view failure) {
  if (!customer.ok()) return customer.error().Wrap(failure);
  return mappers::CustomerEntityToResponse(*customer);
}

}  // namespace

util::Result<models::CustomerResponse> CustomerProcessorImpl::CreateCustomer(
    const util::OrganizationScope& scope, const models::CreateCustomerRequest& request) {
  entities::Customer customer = mappers::CreateCustomerRequestToEntity(request);
  // No lookup for the e-mail comes first; the insert itself finds a duplicate, so there is no gap
  // between check and write.
  if (util::Status created = customers_->Create(*db_, scope, customer); !created.ok()) {
    return WriteFailure(created.error(), "failed to create customer");
  }
  return mappers::CustomerEntityToResponse(customer);
}

util::Status CustomerProcessorImpl::DeleteCustomer(const util::OrganizationScope& scope,
                                                   const util::Uuid& customer_id) {
  // The row stays locked from the check to the delete, so it cannot become
  // the default in between.
  return db_->InTransaction([&](db::Executor& tx) -> util::Status {
    util::Result<entities::Customer> customer =
        customers_->GetByIDForUpdate(tx, scope, customer_id);
    if (!customer.ok()) return customer.error().Wrap(kNotFound);
    // Tested on the locked row and not on an earlier read. To delete this customer, another one
    // has to be made the default first.
    if (customer->is_default) {
      return util::Error("cannot delete default customer", util::ErrorKind::kRefused);
    }
    if (util::Status deleted = customers_->Delete(tx, scope, customer_id); !deleted.ok()) {
      return deleted.error().Wrap("failed to delete customer");
    }
    return util::Ok();
  });
}

util::Result<models::CustomerResponse> CustomerProcessorImpl::EnsureDefaultCustomer(
    const util::OrganizationScope& scope) {
  // When a default is found it is returned without any write, so repeated calls for an
  // organization that has one change nothing.
  if (util::Result<entities::Customer> existing = customers_->GetDefaultCustomer(*db_, scope);
      existing.ok()) {
    return mappers::CustomerEntityToResponse(*existing);
  }
  return Answer(customers_->CreateDefaultCustomer(*db_, scope),
                "failed to create default customer");
}

util::Result<models::CustomerResponse> CustomerProcessorImpl::GetCustomer(
    const util::OrganizationScope& scope, const util::Uuid& customer_id) {
  return Answer(customers_->GetByID(*db_, scope, customer_id), kNotFound);
}

util::Result<models::CustomerResponse> CustomerProcessorImpl::GetDefaultCustomer(
    const util::OrganizationScope& scope) {
  return Answer(customers_->GetDefaultCustomer(*db_, scope), "default customer not found");
}

util::Result<models::PaginatedCustomers> CustomerProcessorImpl::ListCustomers(
    const util::OrganizationScope& scope, const models::ListCustomersQuery& query) {
  // Settled before anything else uses it: page 0 with limit 500 becomes page 1 with limit 100. The
  // query and the response both use the settled values, so the caller sees the page that was
  // really read.
  const util::PageQuery settled = util::SettlePageQuery({query.page, query.limit});
  repository::CustomerFilter filter;
  // An empty search text counts as no search and leaves the filter's field at its default.
  if (!query.search.empty()) filter.search = query.search;
  filter.is_active = query.is_active;
  filter.is_default = query.is_default;
  filter.sort_by = SortField(query.sort_by);
  // Only the exact text "desc" sorts downwards; "DESC", "asc" and an empty text all leave this
  // false.
  filter.descending = query.sort_order == "desc";
  util::Result<repository::Page<entities::Customer>> found =
      customers_->List(*db_, scope, filter, settled.limit, settled.Offset());
  if (!found.ok()) return found.error().Wrap("failed to list customers");
  return models::BuildListPage(*found, settled, models::EmptyListPages::kZero,
                               mappers::CustomerEntityToResponse);
}

util::Result<models::CustomerResponse> CustomerProcessorImpl::SetDefaultCustomer(
    const util::OrganizationScope& scope, const util::Uuid& customer_id) {
  // Looked up first so that an unknown id is answered with the not-found text. A failure of the
  // second call, which is a separate step, carries the other message.
  if (util::Result<entities::Customer> customer = customers_->GetByID(*db_, scope, customer_id);
      !customer.ok()) {
    return customer.error().Wrap(kNotFound);
  }
  return Answer(customers_->SetAsDefault(*db_, scope, customer_id),
                "failed to set default customer");
}

util::Result<models::CustomerResponse> CustomerProcessorImpl::UpdateCustomer(
    const util::OrganizationScope& scope, const util::Uuid& customer_id,
    const models::UpdateCustomerRequest& request) {
  // The row stays locked from read to save, so a concurrent update of other
  // fields is not lost.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::CustomerResponse> {
    util::Result<entities::Customer> customer =
        customers_->GetByIDForUpdate(tx, scope, customer_id);
    if (!customer.ok()) return customer.error().Wrap(kNotFound);
    // Changes the entity in memory only; nothing is stored until the update below succeeds.
    mappers::ApplyCustomerUpdate(*customer, request);
    if (util::Status saved = customers_->Update(tx, scope, *customer); !saved.ok()) {
      // Reached with a unique violation when the new e-mail belongs to another customer, since the
      // lock on this row does not keep others from taking the address.
      return WriteFailure(saved.error(), "failed to update customer");
    }
    return mappers::CustomerEntityToResponse(*customer);
  });
}

}  // namespace processor
