// TEMP category repository stub: dropped when the categories branch is merged.
#include "internal/repository/category_repository_stub.h"

#include "internal/db/statement.h"

namespace repository {
namespace {

// Both statements select the same eight columns because First reads a row by these names; a column
// dropped here would be missing there.
constexpr std::string_view kSelectByID =
    "SELECT id, organization_id, name, description, business_type, metadata, created_at, "
    "updated_at FROM categories WHERE id = $1 ORDER BY id LIMIT 1";
// The share lock blocks updates and deletes of the row until the transaction ends, while other
// share lockers may still proceed. Run outside a transaction, it would be released as soon as the
// statement finished.
constexpr std::string_view kSelectByIDForShare =
    "SELECT id, organization_id, name, description, business_type, metadata, created_at, "
    "updated_at FROM categories WHERE id = $1 ORDER BY id LIMIT 1 FOR SHARE";

util::Result<entities::Category> First(db::Executor& executor, std::string_view sql,
                                       const util::Uuid& id) {
  // Taking row 0 below relies on QueryFirst reporting an empty result as an error.
  util::Result<db::Rows> rows = db::QueryFirst(executor, sql, {db::P(id)});
  if (!rows.ok()) return rows.error();
  const db::Row row = (*rows)[0];
  entities::Category category;
  category.id = row.Uuid("id");
  category.organization_id = row.Uuid("organization_id");
  category.name = row.Text("name");
  // The description is the one column here read as optional, so a NULL stays distinct from an
  // empty text.
  category.description = row.OptText("description");
  category.business_type = row.Text("business_type");
  category.metadata = row.JsonObject("metadata");
  category.created_at = row.Time("created_at");
  category.updated_at = row.Time("updated_at");
  return category;
}

// Shared answer of the operations without SQL: they ignore their arguments and fail without
// touching the database.
util::Error NotInStub() { return util::Error("not available in the category repository stub"); }

}  // namespace

// Runs on the repository's own database, so it takes no part in a transaction the caller has open.
util::Result<entities::Category> CategoryRepositoryImpl::GetByID(const util::Uuid& id) {
  return First(*db_, kSelectByID, id);
}

// Runs on tx rather than db_, since the lock has to belong to the caller's transaction.
util::Result<entities::Category> CategoryRepositoryImpl::GetByIDForShare(db::Executor& tx,
                                                                         const util::Uuid& id) {
  return First(tx, kSelectByIDForShare, id);
}

util::Status CategoryRepositoryImpl::Create(entities::Category&) { return NotInStub(); }
util::Result<std::vector<entities::Category>> CategoryRepositoryImpl::GetByOrganization(
    const util::Uuid&) {
  return NotInStub();
}
util::Result<std::vector<entities::Category>> CategoryRepositoryImpl::GetByBusinessType(
    const std::string&) {
  return NotInStub();
}
util::Result<entities::Category> CategoryRepositoryImpl::GetByName(const util::Uuid&,
                                                                   const std::string&) {
  return NotInStub();
}
// Fails instead of answering false, so a caller cannot take the name for free.
util::Result<bool> CategoryRepositoryImpl::ExistsByName(const util::Uuid&, const std::string&,
                                                        const std::optional<util::Uuid>&) {
  return NotInStub();
}
util::Status CategoryRepositoryImpl::Update(entities::Category&) { return NotInStub(); }
util::Status CategoryRepositoryImpl::Delete(const util::Uuid&) { return NotInStub(); }
util::Result<Page<entities::Category>> CategoryRepositoryImpl::List(const db::Filters&, int,
                                                                    std::int64_t) {
  return NotInStub();
}
util::Result<std::int64_t> CategoryRepositoryImpl::Count(const db::Filters&) { return NotInStub(); }

}  // namespace repository
