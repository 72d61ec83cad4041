#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/dining_table_service.h"
#include "internal/validator/dining_table_validator.h"

namespace handler {

// The dining-table endpoints, inside the caller's organization, whatever
// organization the query names. Answers are the envelope: a refused request
// has the entity "request"; a failed read of one table answers 404 "Table
// not found", any other failure of the service code "900" with the entity
// "table" and the error's message.
class TableHandler final {
 public:
  TableHandler(std::shared_ptr<service::TableService> service,
               std::shared_ptr<validator::TableValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  void Create(http::Request& request, http::Response& response) const;
  void List(http::Request& request, http::Response& response) const;
  void GetByID(http::Request& request, http::Response& response) const;
  void Update(http::Request& request, http::Response& response) const;
  void Delete(http::Request& request, http::Response& response) const;
  void OccupyTable(http::Request& request, http::Response& response) const;
  void ReleaseTable(http::Request& request, http::Response& response) const;
  void GetAvailableTables(http::Request& request, http::Response& response) const;
  void GetOccupiedTables(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::TableService> service_;
  std::shared_ptr<validator::TableValidator> validator_;
};

}  // namespace handler
