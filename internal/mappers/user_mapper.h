/*
 * Declares the mapping from a user row to its API model.
 */
#pragma once

#include "internal/entities/user.h"
#include "internal/models/user_model.h"

namespace mappers {

models::UserResponse UserEntityToModel(const entities::User& user);

}  // namespace mappers
