#include "internal/processor/dining_table_processor.h"

#include <string>
#include <utility>

#include "internal/constants/dining_table_limits.h"
#include "internal/mappers/dining_table_mapper.h"
#include "internal/models/list_page.h"
#include "internal/util/paging.h"

namespace processor {
namespace {

util::Error Refused(std::string message) {
  return util::Error(std::move(message), util::ErrorKind::kRefused);
}

std::vector<models::TableResponse> TableResponses(std::vector<entities::DiningTable> tables) {
  std::vector<models::TableResponse> out;
  out.reserve(tables.size());
  for (entities::DiningTable& table : tables) {
    out.push_back(mappers::mapTableToResponse(std::move(table)));
  }
  return out;
}

}  // namespace

util::Result<models::TableResponse> TableProcessorImpl::Create(
    const util::OrganizationScope& scope, const models::CreateTableRequest& request) {
  // The outlet must be the scope's, and its tables are counted and inserted
  // under its row lock, so two creations one short of the cap cannot both pass.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::TableResponse> {
    if (util::Result<entities::Outlet> outlet =
            outlets_->GetByIDForUpdate(tx, scope, request.outlet_id);
        !outlet.ok()) {
      if (outlet.error().IsNotFound()) return Refused("outlet not found");
      return outlet.error().Wrap("failed to get outlet");
    }
    util::Result<std::int64_t> count = tables_->CountByOutletID(tx, scope, request.outlet_id);
    if (!count.ok()) return count.error().Wrap("failed to count tables");
    if (*count >= constants::kMaxTablesPerOutlet) {
      return Refused("outlet cannot have more than " +
                     std::to_string(constants::kMaxTablesPerOutlet) + " tables");
    }
    entities::DiningTable table = mappers::CreateTableRequestToEntity(request);
    if (util::Status created = tables_->Create(tx, scope, table); !created.ok()) {
      return created.error();
    }
    return mappers::mapTableToResponse(std::move(table));
  });
}

util::Result<models::TableResponse> TableProcessorImpl::GetByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::DiningTable> table = tables_->GetByID(*db_, scope, id);
  if (!table.ok()) return table.error();
  return mappers::mapTableToResponse(std::move(*table));
}

util::Result<models::TableResponse> TableProcessorImpl::Update(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const models::UpdateTableRequest& request) {
  // Locked from read to save: the fields this request leaves alone are
  // written back as they are then, not as an earlier read saw them (an
  // occupation in between keeps its order).
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::TableResponse> {
    util::Result<entities::DiningTable> table = tables_->GetByIDForUpdate(tx, scope, id);
    if (!table.ok()) return table.error();
    mappers::UpdateTableEntityFromRequest(*table, request);
    if (util::Status saved = tables_->Update(tx, scope, *table); !saved.ok()) {
      return saved.error().Wrap("failed to update table");
    }
    return mappers::mapTableToResponse(std::move(*table));
  });
}

util::Status TableProcessorImpl::Delete(const util::OrganizationScope& scope,
                                        const util::Uuid& id) {
  // One statement checks and deletes, so an occupation cannot slip in between.
  util::Status deleted = tables_->DeleteUnlessOccupied(*db_, scope, id);
  if (deleted.ok() || !deleted.error().IsNotFound()) return deleted;
  // Nothing deleted: the table is unknown, or it was occupied (a row
  // found now existed then).
  if (util::Result<entities::DiningTable> table = tables_->GetByID(*db_, scope, id); !table.ok()) {
    return table.error();
  }
  return Refused("cannot delete occupied table");
}

util::Result<models::ListTablesResponse> TableProcessorImpl::List(
    const util::OrganizationScope& scope, const models::ListTablesRequest& request) {
  // The scope takes the place of any organization the query names.
  const repository::TableFilter filter{request.outlet_id, request.status, request.is_active,
                                       request.search};
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::DiningTable>> found =
      tables_->List(*db_, scope, filter, page.limit, page.Offset());
  if (!found.ok()) return found.error().Wrap("failed to list tables");
  return models::BuildListPage(std::move(*found), page, models::EmptyListPages::kZero,
                               mappers::mapTableToResponse);
}

util::Result<models::TableResponse> TableProcessorImpl::OccupyTable(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const models::OccupyTableRequest& request) {
  util::Result<entities::DiningTable> occupied =
      tables_->OccupyTable(*db_, scope, id, request.order_id, request.start_time);
  if (occupied.ok()) return mappers::mapTableToResponse(std::move(*occupied));
  if (!occupied.error().IsNotFound()) return occupied.error().Wrap("failed to occupy table");
  return WhyNotOccupied(scope, id, request.order_id);
}

util::Error TableProcessorImpl::WhyNotOccupied(const util::OrganizationScope& scope,
                                               const util::Uuid& id, const util::Uuid& order_id) {
  util::Result<entities::DiningTable> table = tables_->GetByID(*db_, scope, id);
  if (!table.ok()) return table.error();
  const util::Error not_available = Refused("table is not available for occupation");
  if (!table->CanBeOccupied()) return not_available;
  util::Result<entities::Order> order = orders_->GetByID(*db_, scope, order_id);
  if (!order.ok()) {
    if (order.error().IsNotFound()) return Refused("order not found");
    return order.error().Wrap("failed to get order");
  }
  // Table and order are fine now, so the table was taken when the
  // occupation ran, and was freed since.
  return not_available;
}

util::Result<models::TableResponse> TableProcessorImpl::ReleaseTable(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const models::ReleaseTableRequest& request) {
  util::Result<entities::DiningTable> released =
      tables_->ReleaseTable(*db_, scope, id, request.payment_amount);
  if (released.ok()) return mappers::mapTableToResponse(std::move(*released));
  if (!released.error().IsNotFound()) return released.error().Wrap("failed to release table");
  // Nothing released: the table is unknown, or it was not occupied (a row
  // found now existed then).
  if (util::Result<entities::DiningTable> table = tables_->GetByID(*db_, scope, id); !table.ok()) {
    return table.error();
  }
  return Refused("table is not occupied");
}

util::Result<std::vector<models::TableResponse>> TableProcessorImpl::GetAvailableTables(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  util::Result<std::vector<entities::DiningTable>> tables =
      tables_->GetAvailableTables(*db_, scope, outlet_id);
  if (!tables.ok()) return tables.error().Wrap("failed to get available tables");
  return TableResponses(std::move(*tables));
}

util::Result<std::vector<models::TableResponse>> TableProcessorImpl::GetOccupiedTables(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  util::Result<std::vector<entities::DiningTable>> tables =
      tables_->GetOccupiedTables(*db_, scope, outlet_id);
  if (!tables.ok()) return tables.error().Wrap("failed to get occupied tables");
  return TableResponses(std::move(*tables));
}

}  // namespace processor
