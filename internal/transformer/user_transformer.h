/*
 * Declares the conversions of users: model to contract for answers, contract to model for
 * requests. Each returns a new object and leaves its input unchanged, so the calls can be made in
 * whatever order suits the handler.
 */
#pragma once

#include "internal/contract/user_contract.h"
#include "internal/models/user_model.h"

namespace transformer {

contract::UserResponse UserModelToContract(const models::UserResponse& user);
contract::ListUsersResponse ListUsersModelToContract(const models::ListUsersResponse& list);

models::CreateUserRequest CreateUserRequestToModel(const contract::CreateUserRequest& request);
models::UpdateUserRequest UpdateUserRequestToModel(const contract::UpdateUserRequest& request);
models::ChangePasswordRequest ChangePasswordRequestToModel(
    const contract::ChangePasswordRequest& request);
models::ListUsersRequest ListUsersRequestToModel(const contract::ListUsersRequest& request);

}  // namespace transformer
