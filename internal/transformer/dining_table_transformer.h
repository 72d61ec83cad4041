#pragma once

#include <vector>

#include "internal/contract/dining_table_contract.h"
#include "internal/models/dining_table_model.h"

namespace transformer {

// The requests as the validator passed them: a capacity left out reads as 0,
// a start time as the zero time (both refused before this).
models::CreateTableRequest CreateTableRequestToModel(const contract::CreateTableRequest& request);
models::UpdateTableRequest UpdateTableRequestToModel(const contract::UpdateTableRequest& request);
models::OccupyTableRequest OccupyTableRequestToModel(const contract::OccupyTableRequest& request);
// The amount in cents, as the client wrote it.
models::ReleaseTableRequest ReleaseTableRequestToModel(
    const contract::ReleaseTableRequest& request);
// outlet_id parsed as a UUID and is_active as a flag; texts the validator
// refused never reach here. The query's organization is left out: the
// caller's is listed.
models::ListTablesRequest ListTablesQueryToModel(const contract::ListTablesQuery& query);

contract::TableResponse TableModelToContract(models::TableResponse table);
contract::TablesResponse TableModelsToContract(std::vector<models::TableResponse> tables);
contract::ListTablesResponse ListTablesModelToContract(models::ListTablesResponse list);

}  // namespace transformer
