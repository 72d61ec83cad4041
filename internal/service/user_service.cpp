/*
 * Serves user administration by translating between wire records and models around processor
 * calls. Operations that give back one user end in ToContract, which converts the value or passes
 * the error on; the ones with nothing to return hand the processor's status up unchanged. Listing
 * settles page and limit before the call and converts the whole result afterwards.
 */
#include "internal/service/user_service.h"

#include "internal/transformer/user_transformer.h"
#include "internal/util/paging.h"

namespace service {
namespace {

// The two results have different value types, so a failed model result cannot be returned as it
// is; its error is wrapped in a new one.
util::Result<contract::UserResponse> ToContract(const util::Result<models::UserResponse>& user) {
  if (!user.ok()) return user.error();
  return transformer::UserModelToContract(*user);
}

}  // namespace

util::Result<contract::UserResponse> UserServiceImpl::CreateUser(
    const util::Uuid& organization_id, const contract::CreateUserRequest& request) {
  models::CreateUserRequest model = transformer::CreateUserRequestToModel(request);
  // The order matters: assigned after the conversion, the caller's organization replaces whatever
  // the field held.
  model.organization_id = organization_id;
  return ToContract(processor_->CreateUser(model));
}

util::Result<contract::UserResponse> UserServiceImpl::UpdateUser(
    const util::Uuid& organization_id, const util::Uuid& id,
    const contract::UpdateUserRequest& request) {
  return ToContract(
      processor_->UpdateUser(organization_id, id, transformer::UpdateUserRequestToModel(request)));
}

util::Status UserServiceImpl::DeleteUser(const util::Uuid& organization_id, const util::Uuid& id) {
  return processor_->DeleteUser(organization_id, id);
}

util::Result<contract::UserResponse> UserServiceImpl::GetUserByID(const util::Uuid& organization_id,
                                                                  const util::Uuid& id) {
  // Uses the lookup that takes the organization along with the id.
  return ToContract(processor_->GetOrganizationUser(organization_id, id));
}

util::Result<contract::ListUsersResponse> UserServiceImpl::ListUsers(
    const util::Uuid& organization_id, const contract::ListUsersRequest& request) {
  models::ListUsersRequest model = transformer::ListUsersRequestToModel(organization_id, request);
  // The validator has refused these already; the clamp keeps the offset sane for any caller.
  const util::PageQuery settled = util::SettlePageQuery({model.page, model.limit});
  // The processor reads the model, so the settled pair has to be stored there before the call.
  model.page = settled.page;
  model.limit = settled.limit;
  util::Result<models::ListUsersResponse> list = processor_->ListUsers(model);
  if (!list.ok()) return list.error();
  return transformer::ListUsersModelToContract(*list);
}

util::Status UserServiceImpl::ChangePassword(const util::Uuid& organization_id,
                                             const util::Uuid& id,
                                             const contract::ChangePasswordRequest& request) {
  // The outcome is a status alone; no user record comes back.
  return processor_->ChangePassword(organization_id, id,
                                    transformer::ChangePasswordRequestToModel(request));
}

util::Status UserServiceImpl::ActivateUser(const util::Uuid& organization_id,
                                           const util::Uuid& id) {
  return processor_->ActivateUser(organization_id, id);
}

util::Status UserServiceImpl::DeactivateUser(const util::Uuid& organization_id,
                                             const util::Uuid& id) {
  return processor_->DeactivateUser(organization_id, id);
}

}  // namespace service
