#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/ingredient_service.h"

namespace handler {

// The ingredient endpoints, inside the caller's organization. Answers are the
// envelope, built here; every error has the entity "request".
class IngredientHandler final {
 public:
  explicit IngredientHandler(std::shared_ptr<service::IngredientService> service)
      : service_(std::move(service)) {}

  void Create(http::Request& request, http::Response& response) const;
  void GetAll(http::Request& request, http::Response& response) const;
  void GetByID(http::Request& request, http::Response& response) const;
  void Update(http::Request& request, http::Response& response) const;
  void Delete(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::IngredientService> service_;
};

}  // namespace handler
