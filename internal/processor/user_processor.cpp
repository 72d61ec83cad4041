/*
 * Manages user accounts: creation, partial update, deletion, lookup, listing, password change and
 * the active flag. Most operations first look up what they depend on (the user, the organization
 * or the outlet), then write through the repository. They wrap a repository error with a short
 * text that tells the caller which step failed. Updating runs in a transaction with the row
 * locked; the other operations use the database directly. Two lookups take no organization scope:
 * the one by e-mail and the one by id in any organization.
 */
#include "internal/processor/user_processor.h"

#include "config/crypto.h"
#include "internal/mappers/user_mapper.h"
#include "internal/models/list_page.h"
#include "internal/util/paging.h"

namespace processor {

// The executor is a parameter so that the check can join the caller's work: CreateUser passes the
// database, UpdateUser its open transaction. The lookup takes the scope, so an outlet of another
// organization fails like an unknown one.
util::Status UserProcessorImpl::CheckOutletOfOrganization(db::Executor& executor,
                                                          const util::OrganizationScope& scope,
                                                          const util::Uuid& outlet_id) {
  util::Result<entities::Outlet> outlet = outlets_->GetByID(executor, scope, outlet_id);
  if (!outlet.ok()) return outlet.error().Wrap("outlet not found");
  return util::Ok();
}

util::Result<models::UserResponse> UserProcessorImpl::CreateUser(
    const util::OrganizationScope& scope, const models::CreateUserRequest& request) {
  // Comes first, so that an unknown organization is reported as such and not as a missing outlet
  // or a failed insert.
  if (util::Result<entities::Organization> organization =
          organizations_->GetByID(*db_, scope.organization_id());
      !organization.ok()) {
    return organization.error().Wrap("organization not found");
  }
  if (request.outlet_id.has_value()) {
    if (util::Status outlet = CheckOutletOfOrganization(*db_, scope, *request.outlet_id);
        !outlet.ok()) {
      return outlet.error();
    }
  }
  // The unique index on users.email is the final guard against a concurrent twin.
  if (users_->GetByEmail(*db_, request.email).ok()) {
    return util::Error("user with email " + request.email + " already exists");
  }
  // Hashing waits until the checks have passed, so a refused request does not pay for it. The
  // plain password goes no further than this call.
  util::Result<std::string> hash = config::HashPassword(request.password);
  if (!hash.ok()) return hash.error().Wrap("failed to hash password");

  entities::User user;
  user.outlet_id = request.outlet_id;
  user.name = request.name;
  user.email = request.email;
  user.password_hash = std::move(*hash);
  user.role = request.role;
  // A request without permissions stores an empty object, so later readers find an object and not
  // a missing value.
  user.permissions = request.permissions.value_or(entities::Permissions::object());
  // A new user starts active; the request has no say in it.
  user.is_active = true;
  if (util::Status created = users_->Create(*db_, scope, user); !created.ok()) {
    return created.error().Wrap("failed to create user");
  }
  return mappers::UserEntityToModel(user);
}

util::Result<models::UserResponse> UserProcessorImpl::UpdateUser(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const models::UpdateUserRequest& request) {
  // Locked from read to save: the fields this request leaves alone (and the
  // active flag that activation writes on its own) are written back as they
  // are then, not as an earlier read saw them. The password hash is never
  // written here.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::UserResponse> {
    util::Result<entities::User> user = users_->GetByIDForUpdate(tx, scope, id);
    if (!user.ok()) return user.error().Wrap("user not found");

    // Sending the stored e-mail again is no change and skips the lookup. The lookup takes no
    // scope, so an address held in another organization is refused too.
    if (request.email.has_value() && *request.email != user->email) {
      util::Result<entities::User> holder = users_->GetByEmail(tx, *request.email);
      // A holder with the same id is this very user, which is no conflict.
      if (holder.ok() && holder->id != user->id) {
        return util::Error("user with email " + *request.email + " already exists");
      }
    }
    // The outlet has two levels of optional. Outer empty: the request does not mention the outlet
    // and it stays. Outer set but inner empty: the outlet is cleared, with nothing to check. Both
    // set: the user moves to that outlet, which must belong to the organization.
    if (request.outlet_id.has_value() && request.outlet_id->has_value()) {
      if (util::Status outlet = CheckOutletOfOrganization(tx, scope, **request.outlet_id);
          !outlet.ok()) {
        return outlet.error();
      }
    }

    // Fields change after the checks above have passed, and an absent field keeps the value read
    // under the lock.
    if (request.name.has_value()) user->name = *request.name;
    if (request.email.has_value()) user->email = *request.email;
    if (request.role.has_value()) user->role = *request.role;
    if (request.outlet_id.has_value()) user->outlet_id = *request.outlet_id;
    if (request.is_active.has_value()) user->is_active = *request.is_active;
    if (request.permissions.has_value()) user->permissions = *request.permissions;
    if (util::Status saved = users_->Update(tx, scope, *user); !saved.ok()) {
      return saved.error().Wrap("failed to update user");
    }
    return mappers::UserEntityToModel(*user);
  });
}

util::Status UserProcessorImpl::DeleteUser(const util::OrganizationScope& scope,
                                           const util::Uuid& id) {
  // The read serves to tell the two failures apart: a missing user answers "user not found", a
  // failing delete "failed to delete user".
  if (util::Result<entities::User> user = users_->GetByID(*db_, scope, id); !user.ok()) {
    return user.error().Wrap("user not found");
  }
  if (util::Status deleted = users_->Delete(*db_, scope, id); !deleted.ok()) {
    return deleted.error().Wrap("failed to delete user");
  }
  return util::Ok();
}

util::Result<models::UserResponse> UserProcessorImpl::GetUser(const util::OrganizationScope& scope,
                                                              const util::Uuid& id) {
  util::Result<entities::User> user = users_->GetByID(*db_, scope, id);
  if (!user.ok()) return user.error().Wrap("user not found");
  return mappers::UserEntityToModel(*user);
}

util::Result<models::UserResponse> UserProcessorImpl::GetUserInAnyOrganization(
    const util::Uuid& id) {
  util::Result<entities::User> user = users_->GetByIDInAnyOrganization(*db_, id);
  if (!user.ok()) return user.error().Wrap("user not found");
  return mappers::UserEntityToModel(*user);
}

util::Result<entities::TokenHolder> UserProcessorImpl::GetTokenHolder(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::TokenHolder> holder = users_->GetTokenHolder(*db_, scope, id);
  if (!holder.ok()) return holder.error().Wrap("user not found");
  return holder;
}

std::unique_ptr<db::DeferredCheck> UserProcessorImpl::DeferTokenHolder(
    const util::OrganizationScope& scope, const util::Uuid& id,
    repository::TokenHolderJudge judge) {
  // The judge is moved into the callback because the callback may run after this method has
  // returned, when the parameter is gone.
  return users_->DeferTokenHolder(
      *db_, scope, id, [judge = std::move(judge)](util::Result<entities::TokenHolder> holder) {
        // Wrapped with the same text as in GetTokenHolder, so the judge cannot tell the deferred
        // lookup from the direct one.
        if (!holder.ok()) return judge(holder.error().Wrap("user not found"));
        return judge(std::move(holder));
      });
}

util::Result<entities::User> UserProcessorImpl::GetUserEntityByEmail(const std::string& email) {
  util::Result<entities::User> user = users_->GetByEmail(*db_, email);
  if (!user.ok()) return user.error().Wrap("user not found");
  return user;
}

util::Result<models::ListUsersResponse> UserProcessorImpl::ListUsers(
    const util::OrganizationScope& scope, const models::ListUsersRequest& request) {
  // Without this check an unknown organization would look like one that has no users.
  if (util::Result<entities::Organization> organization =
          organizations_->GetByID(*db_, scope.organization_id());
      !organization.ok()) {
    return organization.error().Wrap("organization not found");
  }
  const repository::UserFilter filter{request.role, request.outlet_id, request.is_active};
  // One PageQuery gives both the offset of the query and the page figures of the answer, so the
  // two agree. The values come from the request as they are; SettlePageQuery is not applied here.
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::User>> listed =
      users_->List(*db_, scope, filter, page.limit, page.Offset());
  if (!listed.ok()) return listed.error().Wrap("failed to get users");
  return models::BuildListPage(*listed, page, models::EmptyListPages::kOne,
                               mappers::UserEntityToModel);
}

util::Status UserProcessorImpl::ChangePassword(const util::OrganizationScope& scope,
                                               const util::Uuid& id,
                                               const models::ChangePasswordRequest& request) {
  util::Result<entities::User> user = users_->GetByID(*db_, scope, id);
  if (!user.ok()) return user.error().Wrap("user not found");
  util::Result<bool> matched =
      config::ComparePassword(user->password_hash, request.current_password);
  // An error means that the comparison itself could not be made; a wrong password is a successful
  // comparison that answers false, handled on the next line.
  if (!matched.ok()) return matched.error();
  if (!*matched) return util::Error("current password is incorrect");
  util::Result<std::string> hash = config::HashPassword(request.new_password);
  if (!hash.ok()) return hash.error().Wrap("failed to hash new password");
  // Passes the new hash alone and not the entity read above, so other fields changed since that
  // read are not written back.
  if (util::Status updated = users_->UpdatePassword(*db_, scope, id, *hash); !updated.ok()) {
    return updated.error().Wrap("failed to update password");
  }
  return util::Ok();
}

// The text in failed names the direction of the change and wraps only an error of the write; a
// missing user reads the same either way. Setting the flag to the value it already has is not
// refused.
util::Status UserProcessorImpl::SetActive(const util::OrganizationScope& scope,
                                          const util::Uuid& id, bool is_active,
                                          std::string_view failed) {
  if (util::Result<entities::User> user = users_->GetByID(*db_, scope, id); !user.ok()) {
    return user.error().Wrap("user not found");
  }
  if (util::Status updated = users_->UpdateActiveStatus(*db_, scope, id, is_active);
      !updated.ok()) {
    return updated.error().Wrap(failed);
  }
  return util::Ok();
}

util::Status UserProcessorImpl::ActivateUser(const util::OrganizationScope& scope,
                                             const util::Uuid& id) {
  return SetActive(scope, id, true, "failed to activate user");
}

util::Status UserProcessorImpl::DeactivateUser(const util::OrganizationScope& scope,
                                               const util::Uuid& id) {
  return SetActive(scope, id, false, "failed to deactivate user");
}

}  // namespace processor
