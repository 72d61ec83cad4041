#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/unit_service.h"

namespace handler {

// The unit endpoints, inside the caller's organization. Answers are the
// envelope; a service's failure answers through the rows at the top of
// unit_handler.cpp, and every error has the entity "request".
class UnitHandler final {
 public:
  explicit UnitHandler(std::shared_ptr<service::UnitService> service)
      : service_(std::move(service)) {}

  void Create(http::Request& request, http::Response& response) const;
  void GetAll(http::Request& request, http::Response& response) const;
  void GetByID(http::Request& request, http::Response& response) const;
  void Update(http::Request& request, http::Response& response) const;
  void Delete(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::UnitService> service_;
};

}  // namespace handler
