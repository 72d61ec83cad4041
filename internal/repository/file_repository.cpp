/*
 * Stores and reads rows of the files table, with each statement bound to the organization of the
 * scope passed in. The SQL is put together once as constants; a method binds its values in the
 * order of the $n placeholders and hands both to a db helper, and the reads turn rows into
 * entities through one shared mapper. Create and Update write ids and times into the caller's
 * entity before the statement runs, so the entity is changed even when the statement fails. No
 * transaction is begun or ended here: the executor passed in decides which one the work belongs
 * to.
 */
#include "internal/repository/file_repository.h"

#include <string>

#include "internal/db/statement.h"

namespace repository {
namespace {

// FromRow reads these columns by name, so a field added there must be listed here too.
constexpr std::string_view kColumns =
    "id, organization_id, user_id, file_name, original_name, file_url, file_size, mime_type, "
    "file_type, upload_path, is_public, metadata, created_at, updated_at";

// rest is pasted into the SQL as it stands, so it holds fixed text only and values travel as $n
// parameters.
std::string SelectFiles(std::string_view rest) {
  return "SELECT " + std::string(kColumns) + " FROM files " + std::string(rest);
}
const std::string kSelectByID = SelectFiles("WHERE id = $1 AND organization_id = $2");
// The row lock lasts as long as the transaction; on an executor outside one it would be gone when
// the statement ends.
const std::string kSelectByIDForUpdate =
    SelectFiles("WHERE id = $1 AND organization_id = $2 FOR UPDATE");
// Must stay above the two list statements: constants of one file are initialized in order of
// definition, and both append this text, giving "LIMIT 1000".
const std::string kListLimit = std::to_string(kMaxListedFiles);
// Ordering by id as well settles which rows come first, and which fall past the limit, when
// several share one created_at.
const std::string kSelectByOrganization =
    SelectFiles("WHERE organization_id = $1 ORDER BY created_at DESC, id DESC LIMIT " + kListLimit);
const std::string kSelectByUser = SelectFiles(
    "WHERE organization_id = $1 AND user_id = $2 ORDER BY created_at DESC, id DESC "
    "LIMIT " +
    kListLimit);
// Fourteen columns take thirteen parameters: $13 fills both created_at and updated_at, so a new
// row starts with the two equal.
constexpr std::string_view kInsert =
    "INSERT INTO files (id, organization_id, user_id, file_name, original_name, file_url, "
    "file_size, mime_type, file_type, upload_path, is_public, metadata, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $13)";
// Changes to other fields of the entity, such as file_name, are not saved by this statement.
constexpr std::string_view kUpdate =
    "UPDATE files SET is_public = $3, metadata = $4, updated_at = $5 "
    "WHERE id = $1 AND organization_id = $2";
constexpr std::string_view kDelete = "DELETE FROM files WHERE id = $1 AND organization_id = $2";

entities::File FromRow(const db::Row& row) {
  entities::File file;
  file.id = row.Uuid("id");
  file.organization_id = row.Uuid("organization_id");
  file.user_id = row.Uuid("user_id");
  file.file_name = row.Text("file_name");
  file.original_name = row.Text("original_name");
  file.file_url = row.Text("file_url");
  file.file_size = row.Int("file_size");
  file.mime_type = row.Text("mime_type");
  file.file_type = row.Text("file_type");
  file.upload_path = row.Text("upload_path");
  // A NULL is_public reads as true; only a stored false makes the file non-public.
  file.is_public = row.IsNull("is_public") || row.Bool("is_public");
  if (!row.IsNull("metadata")) file.metadata = row.JsonObject("metadata");
  file.created_at = row.Time("created_at");
  file.updated_at = row.Time("updated_at");
  return file;
}

// An unset optional is stored as NULL, while a set but empty one is stored as JSON, so the two
// stay distinct in the table.
db::Param MetadataParam(const std::optional<entities::Metadata>& metadata) {
  return metadata.has_value() ? db::PJson(*metadata) : db::Null();
}

util::Result<std::vector<entities::File>> SelectAll(db::Executor& executor, std::string_view sql,
                                                    const db::Params& params) {
  util::Result<db::Rows> rows = executor.Exec(sql, params);
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

}  // namespace

util::Status FileRepositoryImpl::Create(db::Executor& executor,
                                        const util::OrganizationScope& scope,
                                        entities::File& file) {
  // Replaces whatever id and organization the caller had put in the entity.
  file.id = util::Uuid::NewV4();
  file.organization_id = scope.organization_id();
  // A single clock reading serves both fields, which is why binding created_at alone is enough for
  // the insert.
  file.created_at = file.updated_at = clock_->Now();
  return db::ExecOnly(
      executor, kInsert,
      {db::P(file.id), db::P(file.organization_id), db::P(file.user_id), db::P(file.file_name),
       db::P(file.original_name), db::P(file.file_url), db::P(file.file_size),
       db::P(file.mime_type), db::P(file.file_type), db::P(file.upload_path), db::P(file.is_public),
       MetadataParam(file.metadata), db::P(file.created_at)});
}

util::Status FileRepositoryImpl::Delete(db::Executor& executor,
                                        const util::OrganizationScope& scope,
                                        const util::Uuid& id) {
  return db::UpdateOne(executor, kDelete, {db::P(id), db::P(scope.organization_id())});
}

util::Result<entities::File> FileRepositoryImpl::GetByID(db::Executor& executor,
                                                         const util::OrganizationScope& scope,
                                                         const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow);
}

util::Result<entities::File> FileRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())},
                      FromRow);
}

util::Result<std::vector<entities::File>> FileRepositoryImpl::GetByOrganizationID(
    db::Executor& executor, const util::OrganizationScope& scope) {
  return SelectAll(executor, kSelectByOrganization, {db::P(scope.organization_id())});
}

util::Result<std::vector<entities::File>> FileRepositoryImpl::GetByUserID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& user_id) {
  // The organization is $1 here, whereas the single-row statements take the row id first. Both
  // values are UUIDs, so a swap would raise no type error and simply match the wrong rows.
  return SelectAll(executor, kSelectByUser, {db::P(scope.organization_id()), db::P(user_id)});
}

util::Status FileRepositoryImpl::Update(db::Executor& executor,
                                        const util::OrganizationScope& scope,
                                        entities::File& file) {
  // The new time reaches the caller through the reference. The entity's own organization_id is not
  // consulted; the scope's value decides which row matches.
  file.updated_at = clock_->Now();
  return db::UpdateOne(executor, kUpdate,
                       {db::P(file.id), db::P(scope.organization_id()), db::P(file.is_public),
                        MetadataParam(file.metadata), db::P(file.updated_at)});
}

}  // namespace repository
