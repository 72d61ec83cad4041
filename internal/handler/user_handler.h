/*
 * Declares the HTTP endpoints of the user resource: each handler method takes the request and
 * response by reference and returns nothing, so its outcome is carried by the response. The object
 * holds just the shared service and validator, set once in the constructor.
 */
#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/user_service.h"
#include "internal/validator/user_validator.h"

namespace handler {

// The user endpoints. They answer with bare records, ErrorResponse and
// SuccessResponse; only the list answers with the envelope.
class UserHandler final {
 public:
  UserHandler(std::shared_ptr<service::UserService> service,
              std::shared_ptr<validator::UserValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  // The methods are const, which fixes the two pointers but not what they point to: a const
  // shared_ptr still allows calls that change the service.
  void CreateUser(http::Request& request, http::Response& response) const;
  void ListUsers(http::Request& request, http::Response& response) const;
  void GetUser(http::Request& request, http::Response& response) const;
  void UpdateUser(http::Request& request, http::Response& response) const;
  void DeleteUser(http::Request& request, http::Response& response) const;
  void ActivateUser(http::Request& request, http::Response& response) const;
  void DeactivateUser(http::Request& request, http::Response& response) const;
  void ChangePassword(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::UserService> service_;
  std::shared_ptr<validator::UserValidator> validator_;
};

}  // namespace handler
