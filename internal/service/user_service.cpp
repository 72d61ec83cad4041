/*
 * Manages user accounts inside the caller's scope by converting requests to models, calling the
 * processor and converting its users back. Create, update and fetch answer through one helper, and
 * listing settles its page and limit before the call. Deletion, password change, activation and
 * deactivation return only a status, so their outcome reaches the caller with no user record
 * attached.
 */
#include "internal/service/user_service.h"

#include "internal/transformer/user_transformer.h"
#include "internal/util/paging.h"

namespace service {
namespace {

// Shared by the operations that answer a single user. An error is passed on before the
// dereference, which requires a successful result.
util::Result<contract::UserResponse> ToContract(const util::Result<models::UserResponse>& user) {
  if (!user.ok()) return user.error();
  return transformer::UserModelToContract(*user);
}

}  // namespace

util::Result<contract::UserResponse> UserServiceImpl::CreateUser(
    const util::OrganizationScope& scope, const contract::CreateUserRequest& request) {
  return ToContract(processor_->CreateUser(scope, transformer::CreateUserRequestToModel(request)));
}

util::Result<contract::UserResponse> UserServiceImpl::UpdateUser(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdateUserRequest& request) {
  return ToContract(
      processor_->UpdateUser(scope, id, transformer::UpdateUserRequestToModel(request)));
}

util::Status UserServiceImpl::DeleteUser(const util::OrganizationScope& scope,
                                         const util::Uuid& id) {
  return processor_->DeleteUser(scope, id);
}

util::Result<contract::UserResponse> UserServiceImpl::GetUser(const util::OrganizationScope& scope,
                                                              const util::Uuid& id) {
  return ToContract(processor_->GetUser(scope, id));
}

util::Result<contract::ListUsersResponse> UserServiceImpl::ListUsers(
    const util::OrganizationScope& scope, const contract::ListUsersRequest& request) {
  models::ListUsersRequest model = transformer::ListUsersRequestToModel(request);
  // The validator has refused these already; the clamp keeps the offset sane for any caller.
  const util::PageQuery settled = util::SettlePageQuery({model.page, model.limit});
  // The processor receives model, so the settled page and limit have to replace the converted ones
  // before the call. The other fields of the request stay as the transformer set them.
  model.page = settled.page;
  model.limit = settled.limit;
  util::Result<models::ListUsersResponse> list = processor_->ListUsers(scope, model);
  if (!list.ok()) return list.error();
  return transformer::ListUsersModelToContract(*list);
}

// The request is converted and handed over without being inspected here, so acceptance or refusal
// of the change comes from the processor's status.
util::Status UserServiceImpl::ChangePassword(const util::OrganizationScope& scope,
                                             const util::Uuid& id,
                                             const contract::ChangePasswordRequest& request) {
  return processor_->ChangePassword(scope, id, transformer::ChangePasswordRequestToModel(request));
}

// Activation and deactivation are two separate processor calls instead of one with a flag. Each
// needs only the scope and the user's id, and neither reads the user's current state here first.
util::Status UserServiceImpl::ActivateUser(const util::OrganizationScope& scope,
                                           const util::Uuid& id) {
  return processor_->ActivateUser(scope, id);
}

util::Status UserServiceImpl::DeactivateUser(const util::OrganizationScope& scope,
                                             const util::Uuid& id) {
  return processor_->DeactivateUser(scope, id);
}

}  // namespace service
