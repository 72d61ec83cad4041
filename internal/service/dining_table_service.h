/*
 * Declares the boundary between callers that speak contract types and the dining table processor:
 * an abstract class with the operations and one final implementation that forwards them. Code
 * written against the abstract class can be given another implementation. TableServiceImpl gets
 * its processor at construction and holds nothing else, so its operations need no particular order
 * among themselves.
 */
#pragma once

#include <memory>

#include "internal/contract/dining_table_contract.h"
#include "internal/processor/dining_table_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// Each operation acts inside the caller's organization (the scope) and
// answers the wire record, or the processor's error unchanged.
class TableService {
 public:
  // Virtual so that deleting an implementation through a TableService pointer also runs the
  // derived destructor, which drops its share of the processor.
  virtual ~TableService() = default;

  // Failure travels in the Result, so a caller tests ok() before reading the new table.
  virtual util::Result<contract::TableResponse> CreateTable(
      const util::OrganizationScope& scope, const contract::CreateTableRequest& request) = 0;
  // The id stands apart from the request, so the request alone does not say which table changes.
  virtual util::Result<contract::TableResponse> UpdateTable(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateTableRequest& request) = 0;
  // A Status, since a successful delete leaves no table to show.
  virtual util::Status DeleteTable(const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Result<contract::TableResponse> GetTableByID(const util::OrganizationScope& scope,
                                                             const util::Uuid& id) = 0;
  virtual util::Result<contract::ListTablesResponse> ListTables(
      const util::OrganizationScope& scope, const contract::ListTablesQuery& query) = 0;
  // Answers with the table the processor returned for the change, as ReleaseTable does, so a
  // caller has a record without a separate GetTableByID.
  virtual util::Result<contract::TableResponse> OccupyTable(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::OccupyTableRequest& request) = 0;
  virtual util::Result<contract::TableResponse> ReleaseTable(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::ReleaseTableRequest& request) = 0;
  // Takes an outlet id where ListTables takes a query, and answers with a different list type, as
  // does GetOccupiedTables.
  virtual util::Result<contract::TablesResponse> GetAvailableTables(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) = 0;
  virtual util::Result<contract::TablesResponse> GetOccupiedTables(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) = 0;
};

// Adds no rules of its own: validation and storage are left to what lies behind the processor.
class TableServiceImpl final : public TableService {
 public:
  explicit TableServiceImpl(std::shared_ptr<processor::TableProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::TableResponse> CreateTable(
      const util::OrganizationScope& scope, const contract::CreateTableRequest& request) override;
  util::Result<contract::TableResponse> UpdateTable(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateTableRequest& request) override;
  util::Status DeleteTable(const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<contract::TableResponse> GetTableByID(const util::OrganizationScope& scope,
                                                     const util::Uuid& id) override;
  util::Result<contract::ListTablesResponse> ListTables(
      const util::OrganizationScope& scope, const contract::ListTablesQuery& query) override;
  util::Result<contract::TableResponse> OccupyTable(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::OccupyTableRequest& request) override;
  util::Result<contract::TableResponse> ReleaseTable(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::ReleaseTableRequest& request) override;
  util::Result<contract::TablesResponse> GetAvailableTables(const util::OrganizationScope& scope,
                                                            const util::Uuid& outlet_id) override;
  util::Result<contract::TablesResponse> GetOccupiedTables(const util::OrganizationScope& scope,
                                                           const util::Uuid& outlet_id) override;

 private:
  // Shared ownership keeps the processor alive as long as this service. The methods dereference it
  // without a test, so it must not be null.
  std::shared_ptr<processor::TableProcessor> processor_;
};

}  // namespace service
