/*
 * Declares the HTTP side of categories, which joins a validator for the input to a service for the
 * work.
 */
#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/category_service.h"
#include "internal/validator/category_validator.h"

namespace handler {

// Every operation acts inside the caller's organization.
class CategoryHandler final {
 public:
  // Both pointers must be non-null, as the handlers use them without a check.
  CategoryHandler(std::shared_ptr<service::CategoryService> service,
                  std::shared_ptr<validator::CategoryValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  void CreateCategory(http::Request& request, http::Response& response) const;
  void ListCategories(http::Request& request, http::Response& response) const;
  void GetCategory(http::Request& request, http::Response& response) const;
  void UpdateCategory(http::Request& request, http::Response& response) const;
  void DeleteCategory(http::Request& request, http::Response& response) const;

 private:
  // Shared ownership keeps the service alive for as long as the handler exists.
  std::shared_ptr<service::CategoryService> service_;
  // Consulted for create, list and update, the operations that take more than an id.
  std::shared_ptr<validator::CategoryValidator> validator_;
};

}  // namespace handler
