#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/ingredient_service.h"
#include "internal/validator/ingredient_validator.h"

namespace handler {

// The ingredient endpoints, inside the caller's organization. Answers are the
// envelope; a service's failure answers through the rows at the top of
// ingredient_handler.cpp, and every error has the entity "request".
class IngredientHandler final {
 public:
  IngredientHandler(std::shared_ptr<service::IngredientService> service,
                    std::shared_ptr<validator::IngredientValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  void Create(http::Request& request, http::Response& response) const;
  void GetAll(http::Request& request, http::Response& response) const;
  void GetByID(http::Request& request, http::Response& response) const;
  void Update(http::Request& request, http::Response& response) const;
  void Delete(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::IngredientService> service_;
  std::shared_ptr<validator::IngredientValidator> validator_;
};

}  // namespace handler
