/*
 * Carries dining table requests to the processor and its answers back out. A contract request is
 * turned into a model, the processor does the work, and the model that returns is turned into a
 * contract record. The two helpers in the unnamed namespace hold that last step, so the methods
 * built on them differ mainly in the processor call they make. Errors leave with no text added,
 * and nothing is remembered between calls.
 */
#include "internal/service/dining_table_service.h"

#include <utility>

#include "internal/transformer/dining_table_transformer.h"

namespace service {
namespace {

// Takes the Result by value so that the record can be moved into the transformer. The ok() test
// comes before the dereference because a failed Result carries an error in place of a table.
util::Result<contract::TableResponse> TableAnswer(util::Result<models::TableResponse> table) {
  if (!table.ok()) return table.error();
  return transformer::TableModelToContract(std::move(*table));
}

// The list form of TableAnswer. An empty vector is still a success and goes to the transformer
// like a filled one.
util::Result<contract::TablesResponse> TablesAnswer(
    util::Result<std::vector<models::TableResponse>> tables) {
  if (!tables.ok()) return tables.error();
  return transformer::TableModelsToContract(std::move(*tables));
}

}  // namespace

util::Result<contract::TableResponse> TableServiceImpl::CreateTable(
    const util::OrganizationScope& scope, const contract::CreateTableRequest& request) {
  return TableAnswer(processor_->Create(scope, transformer::CreateTableRequestToModel(request)));
}

util::Result<contract::TableResponse> TableServiceImpl::UpdateTable(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdateTableRequest& request) {
  return TableAnswer(
      processor_->Update(scope, id, transformer::UpdateTableRequestToModel(request)));
}

// There is no record to convert, so the processor's Status is the answer.
util::Status TableServiceImpl::DeleteTable(const util::OrganizationScope& scope,
                                           const util::Uuid& id) {
  return processor_->Delete(scope, id);
}

util::Result<contract::TableResponse> TableServiceImpl::GetTableByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  return TableAnswer(processor_->GetByID(scope, id));
}

// Repeats the steps of TableAnswer in place, because the listing has its own model type that
// neither helper accepts.
util::Result<contract::ListTablesResponse> TableServiceImpl::ListTables(
    const util::OrganizationScope& scope, const contract::ListTablesQuery& query) {
  util::Result<models::ListTablesResponse> list =
      processor_->List(scope, transformer::ListTablesQueryToModel(query));
  if (!list.ok()) return list.error();
  return transformer::ListTablesModelToContract(std::move(*list));
}

util::Result<contract::TableResponse> TableServiceImpl::OccupyTable(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::OccupyTableRequest& request) {
  return TableAnswer(
      processor_->OccupyTable(scope, id, transformer::OccupyTableRequestToModel(request)));
}

util::Result<contract::TableResponse> TableServiceImpl::ReleaseTable(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::ReleaseTableRequest& request) {
  return TableAnswer(
      processor_->ReleaseTable(scope, id, transformer::ReleaseTableRequestToModel(request)));
}

util::Result<contract::TablesResponse> TableServiceImpl::GetAvailableTables(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return TablesAnswer(processor_->GetAvailableTables(scope, outlet_id));
}

util::Result<contract::TablesResponse> TableServiceImpl::GetOccupiedTables(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return TablesAnswer(processor_->GetOccupiedTables(scope, outlet_id));
}

}  // namespace service
