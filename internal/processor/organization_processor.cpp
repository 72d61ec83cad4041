/*
 * Turns organization requests into repository calls and maps the resulting entities to response
 * models. Sign-up checks its e-mail addresses and hashes the password on the plain database
 * handle, then writes its three rows inside one transaction. The update also runs in a
 * transaction, while delete, fetch and list work directly on the handle. A failing repository call
 * that ends an operation comes back wrapped in a prefix naming the step.
 */
#include "internal/processor/organization_processor.h"

#include "config/crypto.h"
#include "internal/entities/user.h"
#include "internal/mappers/organization_mapper.h"
#include "internal/mappers/outlet_mapper.h"
#include "internal/mappers/user_mapper.h"
#include "internal/models/list_page.h"
#include "internal/util/paging.h"

namespace processor {
namespace {

// The id is not set here; CreateOrganization reads it only after the row has been created.
entities::Organization NewOrganization(const models::CreateOrganizationRequest& request) {
  entities::Organization organization;
  organization.name = request.organization_name;
  organization.email = request.organization_email;
  organization.phone_number = request.organization_phone_number;
  organization.plan_type = request.plan_type;
  return organization;
}

// Takes the finished hash, so the plain password from the request never enters the entity. The
// role is fixed rather than read from the request, and organization_id stays open until the
// organization row exists.
entities::User NewAdminUser(const models::CreateOrganizationRequest& request,
                            std::string password_hash) {
  entities::User admin;
  admin.name = request.admin_name;
  admin.email = request.admin_email;
  admin.password_hash = std::move(password_hash);
  admin.role = entities::kRoleAdmin;
  return admin;
}

// No organization is set on the outlet; the scope handed to Create names it.
entities::Outlet NewDefaultOutlet(const models::CreateOrganizationRequest& request) {
  entities::Outlet outlet;
  outlet.name = request.outlet_name;
  outlet.address = request.outlet_address;
  outlet.timezone = request.outlet_timezone;
  outlet.currency = request.outlet_currency;
  return outlet;
}

}  // namespace

// Runs in three stages: the e-mail lookups refuse a taken address before the costly hash, the
// entities are built in memory, and the transaction writes them in order of dependency.
util::Result<models::CreateOrganizationResponse> OrganizationProcessorImpl::CreateOrganization(
    const models::CreateOrganizationRequest& request) {
  const std::optional<std::string>& email = request.organization_email;
  // The organization's e-mail is optional. An absent or empty one skips the lookup, so a sign-up
  // with "" goes straight on to the admin check.
  if (email.has_value() && !email->empty() && organizations_->GetByEmail(*db_, *email).ok()) {
    return util::Error("organization with email " + *email + " already exists");
  }
  // This lookup passes no organization scope, since a sign-up has none yet: an address already
  // held by a user elsewhere is refused too.
  if (users_->GetByEmail(*db_, request.admin_email).ok()) {
    return util::Error("user with email " + request.admin_email + " already exists");
  }
  // bcrypt takes a while: hash before the transaction holds a connection.
  util::Result<std::string> password_hash = config::HashPassword(request.admin_password);
  if (!password_hash.ok()) return password_hash.error().Wrap("failed to hash password");

  // Built outside the lambda and captured by reference, so the organization id given to the admin
  // inside it is part of the entity mapped for the answer.
  entities::Organization organization = NewOrganization(request);
  entities::User admin = NewAdminUser(request, std::move(*password_hash));
  entities::Outlet outlet = NewDefaultOutlet(request);
  // All three rows or none: a sign-up that fails half-way must not leave an
  // organization without its admin. The unique e-mail index settles two
  // sign-ups racing for one admin address.
  return db_->InTransaction(
      [&](db::Executor& tx) -> util::Result<models::CreateOrganizationResponse> {
        // The organization goes first because the other two writes need its id. Returning an error
        // from the lambda is what makes the transaction undo the rows written so far.
        if (util::Status done = organizations_->Create(tx, organization); !done.ok()) {
          return done.error().Wrap("failed to create organization");
        }
        admin.organization_id = organization.id;
        if (util::Status done = users_->Create(tx, util::OrganizationScope(organization.id), admin);
            !done.ok()) {
          return done.error().Wrap("failed to create admin user");
        }
        if (util::Status done =
                outlets_->Create(tx, util::OrganizationScope(organization.id), outlet);
            !done.ok()) {
          return done.error().Wrap("failed to create default outlet");
        }
        return models::CreateOrganizationResponse{mappers::OrganizationEntityToModel(organization),
                                                  mappers::UserEntityToModel(admin),
                                                  mappers::OutletEntityToModel(outlet)};
      });
}

// Applies a partial update: the full row is read, the fields present in the request replace its
// values, and the whole entity is saved. A request with only plan_type set writes name, email and
// phone number back as read.
util::Result<models::OrganizationResponse> OrganizationProcessorImpl::UpdateAnyOrganization(
    const util::Uuid& id, const models::UpdateOrganizationRequest& request) {
  // Locked from read to save: the fields this request leaves alone are written
  // back as they are then, not as an earlier read saw them.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::OrganizationResponse> {
    util::Result<entities::Organization> organization = organizations_->GetByIDForUpdate(tx, id);
    if (!organization.ok()) return organization.error().Wrap("organization not found");
    // Sending the current address again needs no lookup. An organization without an address
    // differs from any address sent, so that case is checked.
    if (request.email.has_value() && organization->email != request.email) {
      util::Result<entities::Organization> holder = organizations_->GetByEmail(tx, *request.email);
      // Only another organization holding the address is a conflict; a match on this very id
      // passes.
      if (holder.ok() && holder->id != id) {
        return util::Error("organization with email " + *request.email + " already exists");
      }
    }
    // An absent field never clears a stored one, whereas a present empty string is stored as the
    // new value. Email and phone number are copied as optionals, name and plan type as plain
    // values.
    if (request.name.has_value()) organization->name = *request.name;
    if (request.email.has_value()) organization->email = request.email;
    if (request.phone_number.has_value()) organization->phone_number = request.phone_number;
    if (request.plan_type.has_value()) organization->plan_type = *request.plan_type;
    if (util::Status saved = organizations_->Update(tx, *organization); !saved.ok()) {
      return saved.error().Wrap("failed to update organization");
    }
    return mappers::OrganizationEntityToModel(*organization);
  });
}

// The read comes first so that an unknown id is answered with "organization not found"; the entity
// it returns is not used further.
util::Status OrganizationProcessorImpl::DeleteAnyOrganization(const util::Uuid& id) {
  if (util::Result<entities::Organization> found = organizations_->GetByID(*db_, id); !found.ok()) {
    return found.error().Wrap("organization not found");
  }
  if (util::Status deleted = organizations_->Delete(*db_, id); !deleted.ok()) {
    return deleted.error().Wrap("failed to delete organization");
  }
  return util::Ok();
}

util::Result<models::OrganizationResponse> OrganizationProcessorImpl::GetAnyOrganizationByID(
    const util::Uuid& id) {
  util::Result<entities::Organization> organization = organizations_->GetByID(*db_, id);
  if (!organization.ok()) return organization.error().Wrap("organization not found");
  return mappers::OrganizationEntityToModel(*organization);
}

util::Result<models::ListOrganizationsResponse> OrganizationProcessorImpl::ListAllOrganizations(
    const models::ListOrganizationsRequest& request) {
  const repository::OrganizationFilter filter{request.name, request.plan_type};
  // The same page object supplies the limit and offset of the query and the paging data of the
  // answer, which keeps the two in step.
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::Organization>> found =
      organizations_->List(*db_, filter, page.limit, page.Offset());
  if (!found.ok()) return found.error().Wrap("failed to get organizations");
  // An empty list is built with kZero here, while the outlet list uses kOne; swapping them would
  // change the answer.
  return models::BuildListPage(*found, page, models::EmptyListPages::kZero,
                               mappers::OrganizationEntityToModel);
}

}  // namespace processor
