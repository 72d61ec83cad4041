#pragma once

#include "internal/contract/user_contract.h"
#include "internal/models/user_model.h"

namespace transformer {

contract::UserResponse UserModelToContract(const models::UserResponse& user);

}  // namespace transformer
