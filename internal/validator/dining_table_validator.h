#pragma once

#include "internal/contract/dining_table_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the dining-table endpoints, all answered with code
// "304". The field rules run first and report every broken one, one
// sentence per field in field order joined by "; " ("Capacity must be at most
// 20"); a number 0, an empty text, the all-zero UUID and an absent or zero
// time (0001-01-01T00:00:00Z) count as missing for "required". Then the
// checks of their own, the first failure winning. Lengths count characters.
class TableValidator {
 public:
  virtual ~TableValidator() = default;

  virtual Check ValidateCreateTableRequest(const contract::CreateTableRequest& request) const = 0;
  virtual Check ValidateUpdateTableRequest(const contract::UpdateTableRequest& request) const = 0;
  virtual Check ValidateOccupyTableRequest(const contract::OccupyTableRequest& request) const = 0;
  virtual Check ValidateReleaseTableRequest(const contract::ReleaseTableRequest& request) const = 0;
  virtual Check ValidateListTablesQuery(const contract::ListTablesQuery& query) const = 0;
};

class TableValidatorImpl final : public TableValidator {
 public:
  Check ValidateCreateTableRequest(const contract::CreateTableRequest& request) const override;
  Check ValidateUpdateTableRequest(const contract::UpdateTableRequest& request) const override;
  Check ValidateOccupyTableRequest(const contract::OccupyTableRequest& request) const override;
  Check ValidateReleaseTableRequest(const contract::ReleaseTableRequest& request) const override;
  Check ValidateListTablesQuery(const contract::ListTablesQuery& query) const override;
};

}  // namespace validator
