// The file repository against the real PostgreSQL: the organization scope of
// every operation by id, the unique file name, and the lists' bounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "internal/repository/file_repository.h"
#include "internal/util/clock.h"
#include "tests/support/foreign_id_cases.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::StatusOf;
using util::OrganizationScope;

// Gives each test a file repository on the system clock. There are no seeded tenants: organization
// and user ids are made up where they are needed, and StoredRow reads past the repository to show
// what is really in the table.
class FileRepositoryTest : public testsupport::PgTest {
 protected:
  void SetUp() override {
    testsupport::PgTest::SetUp();
    if (db_ == nullptr) return;
    files_ =
        std::make_shared<repository::FileRepositoryImpl>(std::make_shared<util::SystemClock>());
  }

  // Organizations have no foreign key, so a fresh id is a fresh organization.
  entities::File Add(const util::Uuid& organization_id, const util::Uuid& user_id,
                     const std::string& name) const {
    // Builds and stores a small text file, then answers the entity as Create left it. The id is
    // not set here, so callers read it from the returned file.
    entities::File file;
    file.user_id = user_id;
    file.file_name = file.upload_path = name;
    file.original_name = "original";
    file.file_url = "http://store/bucket" + name;
    file.file_size = 3;
    file.mime_type = "text/plain";
    file.file_type = "document";
    const util::Status created = files_->Create(*db_, OrganizationScope(organization_id), file);
    EXPECT_TRUE(created.ok()) << created.error().message;
    return file;
  }

  // Takes a JSON snapshot of the full row without an organization condition. A vanished row
  // becomes "<missing>", which differs from any snapshot taken before.
  std::string StoredRow(const util::Uuid& id) const {
    const util::Result<db::Rows> rows =
        db_->Exec("SELECT row_to_json(f)::text AS row FROM files f WHERE id = $1", {db::P(id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }

  // File names must differ across organizations, so a fresh organization id is not enough to keep
  // tests apart. The suffix does that.
  static std::string UniqueName() { return "/public/test_" + testsupport::UniqueSuffix() + ".txt"; }

  std::shared_ptr<repository::FileRepositoryImpl> files_;
};

TEST_F(FileRepositoryTest, AnotherOrganizationsFileIsNotFoundNorChanged) {
  const util::Uuid owner = util::Uuid::NewV4();
  const util::Uuid user = util::Uuid::NewV4();
  const entities::File file = Add(owner, user, UniqueName());
  const std::string before = StoredRow(file.id);
  const OrganizationScope other(util::Uuid::NewV4());
  // Keeps the id and the organization's other data but alters two fields, so an Update that
  // ignored the scope would show up in the snapshot.
  entities::File changed = file;
  changed.is_public = false;
  changed.metadata = entities::Metadata{{"taken", true}};

  // The by-id operations are expected to answer the same "record not found" message, and the row
  // must still match the snapshot taken before them.
  testsupport::ExpectAnsweredAsUnknown(
      {
          {"GetByID", [&] { return StatusOf(files_->GetByID(*db_, other, file.id)); }},
          {"GetByIDForUpdate",
           [&] {
             return db_->InTransaction([&](db::Executor& tx) -> util::Status {
               return StatusOf(files_->GetByIDForUpdate(tx, other, file.id));
             });
           }},
          {"Update", [&] { return files_->Update(*db_, other, changed); }},
          {"Delete", [&] { return files_->Delete(*db_, other, file.id); }},
      },
      "record not found", [&] { EXPECT_EQ(StoredRow(file.id), before); });

  // Lists answer a foreign organization with success and no rows, not with an error as the by-id
  // operations do.
  const util::Result<std::vector<entities::File>> listed = files_->GetByOrganizationID(*db_, other);
  ASSERT_TRUE(listed.ok());
  EXPECT_TRUE(listed->empty());
  // The user id is the real uploader's. Filtering by user alone would return the file, so the
  // empty answer shows that the organization is applied as well.
  const util::Result<std::vector<entities::File>> by_user = files_->GetByUserID(*db_, other, user);
  ASSERT_TRUE(by_user.ok());
  EXPECT_TRUE(by_user->empty());
}

TEST_F(FileRepositoryTest, FileNameIsUniqueAcrossOrganizations) {
  const std::string name = UniqueName();
  // The answer is not needed: Add already records a failure if this first insert does not succeed.
  Add(util::Uuid::NewV4(), util::Uuid::NewV4(), name);
  entities::File second;
  second.file_name = second.upload_path = name;
  // The second file has another organization, yet it is still refused. A unique rule kept per
  // organization would have let it in.
  const util::Status refused = files_->Create(*db_, OrganizationScope(util::Uuid::NewV4()), second);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().IsUniqueViolation()) << refused.error().message;
}

TEST_F(FileRepositoryTest, ListsAreBoundedAndNewestFirst) {
  const util::Uuid organization = util::Uuid::NewV4();
  const util::Uuid user = util::Uuid::NewV4();
  // Written in one statement, so the bound is reached without a thousand round trips.
  const util::Status seeded = db::ExecOnly(
      *db_,
      "INSERT INTO files (organization_id, user_id, file_name, original_name, file_url, file_size, "
      "mime_type, file_type, upload_path, created_at) "
      "SELECT $1, $2, $3 || n, 'o', 'u', 1, 'text/plain', 'document', $3 || n, "
      "'2026-01-01'::timestamptz + n * interval '1 second' FROM generate_series(1, $4::int) n",
      {db::P(organization), db::P(user), db::P(UniqueName()),
       db::P(repository::kMaxListedFiles + 5)});
  ASSERT_TRUE(seeded.ok()) << seeded.error().message;

  const util::Result<std::vector<entities::File>> listed =
      files_->GetByOrganizationID(*db_, OrganizationScope(organization));
  ASSERT_TRUE(listed.ok());
  // The size is asserted before front() and back() are used, since both are undefined on an empty
  // vector.
  ASSERT_EQ(listed->size(), static_cast<std::size_t>(repository::kMaxListedFiles));
  // Creation times are one second apart, so a strict comparison holds whenever the newest rows
  // come first.
  EXPECT_GT(listed->front().created_at, listed->back().created_at);
  const util::Result<std::vector<entities::File>> by_user =
      files_->GetByUserID(*db_, OrganizationScope(organization), user);
  ASSERT_TRUE(by_user.ok());
  // The same rows belong to one user, so this list meets the same bound.
  EXPECT_EQ(by_user->size(), static_cast<std::size_t>(repository::kMaxListedFiles));
}

}  // namespace
