// The catalogue repositories against the real PostgreSQL: the parent lock
// that keeps a product delete from interleaving with a writer of stock rows,
// the product lock that keeps concurrent variant adds within the cap, the
// organization carried by every operation on a row by id, and the relations
// every read of products loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/category.h"
#include "internal/entities/product.h"
#include "internal/entities/product_variant.h"
#include "internal/processor/product_processor.h"
#include "internal/processor/product_variant_processor.h"
#include "internal/repository/category_repository.h"
#include "internal/repository/product_repository.h"
#include "internal/repository/product_variant_repository.h"
#include "internal/util/clock.h"
#include "tests/support/concurrency.h"
#include "tests/support/counting_executor.h"
#include "tests/support/foreign_id_cases.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::UniqueSuffix;

// One category of an organization with one product, which has one variant.
struct Catalogue {
  // Each member hangs on the one before by id: product.category_id is category.id, and
  // variant.product_id is product.id. Tests take the owning organization from
  // product.organization_id, because Create writes it back there.
  entities::Category category;
  entities::Product product;
  entities::ProductVariant variant;
};

// The fixture works on the db_ it inherits and holds one repository of each kind. Tests seed
// organizations with fresh ids and count rows by product id, so rows left by other tests don't
// disturb their numbers.
class CatalogueRepositoryTest : public testsupport::PgTest {
 protected:
  void SetUp() override {
    testsupport::PgTest::SetUp();
    // Without a database the repositories stay null too, so nothing below may use them before this
    // check has passed.
    if (db_ == nullptr) return;
    // The repositories are given a clock but no connection. Each call names its executor, which is
    // how the same object serves the pool, an open transaction and the counting executor.
    categories_ = std::make_shared<repository::CategoryRepositoryImpl>(clock_);
    products_ = std::make_shared<repository::ProductRepositoryImpl>(clock_);
    variants_ = std::make_shared<repository::ProductVariantRepositoryImpl>(clock_);
  }

  // Organizations have no foreign key, so a fresh id is a fresh organization.
  Catalogue Seed(const util::Uuid& organization_id) const {
    // The order is fixed by the ids: the product needs the category's id and the variant needs the
    // product's, and each is read after the Create of its parent.
    Catalogue seeded;
    seeded.category.name = "Category " + UniqueSuffix();
    // EXPECT rather than ASSERT, because ASSERT returns void and can't be used in a function that
    // returns a value. A failed create is recorded as a failure, and the seeding goes on.
    EXPECT_TRUE(
        categories_->Create(*db_, util::OrganizationScope(organization_id), seeded.category).ok());
    seeded.product.category_id = seeded.category.id;
    seeded.product.name = "Product " + UniqueSuffix();
    // The product reads further down compare against this price of 250 cents, so change both
    // together.
    seeded.product.price = util::Money::FromCents(250);
    EXPECT_TRUE(
        products_->Create(*db_, util::OrganizationScope(organization_id), seeded.product).ok());
    seeded.variant.product_id = seeded.product.id;
    seeded.variant.name = "Large";
    EXPECT_TRUE(
        variants_->Create(*db_, util::OrganizationScope(organization_id), seeded.variant).ok());
    return seeded;
  }

  util::Uuid SeedOutlet(const util::Uuid& organization_id) const {
    // The id is chosen here and not by the database, so the insert needs no RETURNING to hand it
    // back.
    const util::Uuid id = util::Uuid::NewV4();
    const util::Status done =
        db::ExecOnly(*db_, "INSERT INTO outlets (id, organization_id, name) VALUES ($1, $2, $3)",
                     {db::P(id), db::P(organization_id), db::P("Outlet " + UniqueSuffix())});
    EXPECT_TRUE(done.ok()) << done.error().message;
    return id;
  }

  // The stored row as JSON text, or "<missing>".
  std::string StoredRow(const std::string& table, const util::Uuid& id) const {
    // A table name can't be a statement parameter, so it is joined into the text; callers pass
    // literals. Taking the whole row as JSON means a change in any column shows up when two
    // results are compared.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT row_to_json(t)::text AS row FROM " + table + " t WHERE id = $1", {db::P(id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    // A failed query also ends here, but the EXPECT above has already marked the test as failed,
    // so it can't pass for a deleted row.
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }

  // Fills the product up to count variants ("Filler 2", ...), by SQL.
  void FillVariants(const util::Uuid& product_id, int count) const {
    // The series starts one past the variants already stored. After Seed there is 1, so a count of
    // 198 inserts numbers 2 to 198, which is 197 rows and 198 in total. With a count below the
    // start the series is empty and nothing is inserted.
    const util::Status filled = db::ExecOnly(
        *db_,
        "INSERT INTO product_variants (product_id, name) "
        "SELECT $1, 'Filler ' || n FROM generate_series("
        "(SELECT COUNT(*) + 1 FROM product_variants WHERE product_id = $1)::int, $2) AS n",
        {db::P(product_id), db::P(count)});
    ASSERT_TRUE(filled.ok()) << filled.error().message;
    // Catches a product that already held more than count. An ASSERT in a helper leaves the helper
    // alone, so the calling test still runs on with the failure recorded.
    ASSERT_EQ(StoredVariants(product_id), count);
  }

  std::int64_t StoredVariants(const util::Uuid& product_id) const {
    const util::Result<std::int64_t> count =
        db::QueryCount(*db_, "SELECT COUNT(*) AS count FROM product_variants WHERE product_id = $1",
                       {db::P(product_id)});
    EXPECT_TRUE(count.ok()) << count.error().message;
    // No real count is -1, so a failed query can't satisfy a caller's comparison by chance.
    return count.ok() ? *count : -1;
  }

  static models::CreateProductVariantRequest NewVariant(const util::Uuid& product_id) {
    models::CreateProductVariantRequest request;
    request.product_id = product_id;
    // A unique name keeps a refusal for a name already taken from hiding what the cap tests look
    // for.
    request.name = "Added " + UniqueSuffix();
    return request;
  }

  std::int64_t InventoryRows(const util::Uuid& product_id) const {
    const util::Result<std::int64_t> count = db::QueryCount(
        *db_, "SELECT COUNT(*) AS count FROM inventory WHERE product_id = $1", {db::P(product_id)});
    EXPECT_TRUE(count.ok()) << count.error().message;
    return count.ok() ? *count : -1;
  }

  const std::shared_ptr<const util::Clock> clock_ = std::make_shared<util::SystemClock>();
  // Shared pointers, because the tests hand the same repositories to the processors they build.
  std::shared_ptr<repository::CategoryRepositoryImpl> categories_;
  std::shared_ptr<repository::ProductRepositoryImpl> products_;
  std::shared_ptr<repository::ProductVariantRepositoryImpl> variants_;
};

// A writer of stock rows share-locks the product before inserting; a delete
// arriving meanwhile waits for it, then sees the committed row and refuses.
TEST_F(CatalogueRepositoryTest, ProductDeleteWaitsForAStockRowBeingWritten) {
  const util::Uuid organization_id = util::Uuid::NewV4();
  const util::OrganizationScope scope(organization_id);
  const Catalogue catalogue = Seed(organization_id);
  const util::Uuid outlet_id = SeedOutlet(organization_id);
  // The processor gets the pool, not the transaction below, so its delete runs in another session.
  // Inside the same transaction it would not wait for the lock at all.
  processor::ProductProcessorImpl processor(db_, products_, categories_, variants_);

  // Both are declared outside the transaction body because they outlive it. The thread writes
  // deleted, and the test reads it after the join, which makes the access ordered.
  util::Status deleted;
  std::thread deleter;
  const util::Status written = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    // The writer's first step: the product share-locked, as the stock and
    // order-item inserts do inside their statements.
    if (util::Status locked = db::ExecOnly(tx, "SELECT id FROM products WHERE id = $1 FOR SHARE",
                                           {db::P(catalogue.product.id)});
        !locked.ok()) {
      return locked;
    }
    // The backend that holds the lock. The waits below ask, over a different connection, whether
    // another session is blocked by this one.
    const std::int64_t pid = testsupport::BackendPid(tx);
    // The thread captures locals by reference; that holds because it is joined before the test can
    // leave their scope.
    deleter = std::thread([&] { deleted = processor.DeleteProduct(scope, catalogue.product.id); });
    // The share lock alone holds the delete back, before any row names the product.
    EXPECT_TRUE(testsupport::WaitForWaiters(*db_, pid, 1)) << "the delete never waited";
    // Written while the delete is already waiting, so the delete can learn of this row only by
    // looking again after the lock is released.
    if (util::Status inserted =
            db::ExecOnly(tx, "INSERT INTO inventory (outlet_id, product_id) VALUES ($1, $2)",
                         {db::P(outlet_id), db::P(catalogue.product.id)});
        !inserted.ok()) {
      return inserted;
    }
    EXPECT_TRUE(testsupport::WaitForWaiters(*db_, pid, 1)) << "the delete went past the lock";
    // Returning Ok commits, which releases the share lock and makes the inventory row visible to
    // the delete in one step.
    return util::Ok();
  });
  // The join must come after the transaction has ended, since the delete waits for that commit and
  // joining inside the body would hang. It must also come before the ASSERT, because destroying a
  // running std::thread ends the process. If the lock step failed, no thread was started, and
  // joining it would throw.
  if (deleter.joinable()) deleter.join();
  ASSERT_TRUE(written.ok()) << written.error().message;

  ASSERT_FALSE(deleted.ok());
  // This message shows that the delete saw the row committed during its wait; the two checks below
  // confirm that product and row are both still there.
  EXPECT_EQ(deleted.error().message,
            "cannot delete product: it has inventory records associated with it");
  EXPECT_NE(StoredRow("products", catalogue.product.id), "<missing>");
  EXPECT_EQ(InventoryRows(catalogue.product.id), 1);
}

TEST_F(CatalogueRepositoryTest, AVariantIsAddedOnlyToAProductBelowTheCap) {
  processor::ProductVariantProcessorImpl processor(db_, variants_, products_);
  struct Case {
    int stored;
    bool added;
  };
  // With 199 stored, the add brings the product to 200, the last one allowed; with 200 it is
  // refused. The case of 230 lies past the cap, where a check for exactly 200 would let the add
  // through.
  for (const Case& c : {Case{198, true}, Case{199, true}, Case{200, false}, Case{230, false}}) {
    SCOPED_TRACE(c.stored);
    // A new product for each case, so the variant added in one doesn't shift the count of the
    // next.
    const Catalogue catalogue = Seed(util::Uuid::NewV4());
    FillVariants(catalogue.product.id, c.stored);
    const util::Result<models::ProductVariantResponse> added =
        processor.CreateProductVariant(util::OrganizationScope(catalogue.product.organization_id),
                                       NewVariant(catalogue.product.id));
    if (c.added) {
      EXPECT_TRUE(added.ok()) << added.error().message;
      EXPECT_EQ(StoredVariants(catalogue.product.id), c.stored + 1);
    } else {
      ASSERT_FALSE(added.ok());
      EXPECT_EQ(added.error().message, "a product has at most 200 variants");
      EXPECT_TRUE(added.error().IsRefused());
      // A refusal must leave no row behind, so the count is the one filled in above.
      EXPECT_EQ(StoredVariants(catalogue.product.id), c.stored);
    }
  }
  // Other refusals are no cap refusal.
  EXPECT_FALSE(processor::VariantNameTaken("Large").IsRefused());
}

// Waits until at least `waiters` sessions wait, directly or behind another
// waiter, for locks the backend pid holds (false after 20 seconds): the second
// of two row-lock waiters waits for the first, not for the holder.
bool WaitForQueuedWaiters(db::Executor& observer, std::int64_t pid, std::int64_t waiters) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // Starts from the holder and keeps adding sessions blocked by one already in the queue; UNION
    // drops repeats, so the recursion ends. The -1 leaves out the holder itself. If A waits for
    // the holder and B waits for A, the queue has 3 members and the count is 2. PostgreSQL keeps
    // its activity view fixed within a transaction, so the observer should not be inside one.
    const util::Result<std::int64_t> queued = db::QueryCount(
        observer,
        "WITH RECURSIVE queue (pid) AS (SELECT $1::int UNION SELECT a.pid FROM pg_stat_activity a "
        "JOIN queue q ON q.pid = ANY(pg_blocking_pids(a.pid))) "
        "SELECT COUNT(*) - 1 AS count FROM queue",
        {db::P(pid)});
    // A failed query ends the wait at once instead of being retried until the deadline.
    if (!queued.ok()) return false;
    if (*queued >= waiters) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Two adds to a product one short of the cap: each waits for the product's row
// lock (held here until both wait), so the second counts the first's variant.
TEST_F(CatalogueRepositoryTest, ConcurrentAddsAtTheCapLeaveExactlyTheCap) {
  processor::ProductVariantProcessorImpl processor(db_, variants_, products_);
  const Catalogue catalogue = Seed(util::Uuid::NewV4());
  const util::Uuid& organization_id = catalogue.product.organization_id;
  // Leaves room for exactly one more variant, so the two adds compete for the same place.
  FillVariants(catalogue.product.id, 199);

  // Sized before the threads start, so no element moves while they run, and each thread writes its
  // own element. The initial error makes an add that didn't run fail the message check below.
  std::vector<util::Result<models::ProductVariantResponse>> added(
      2, util::Error("the add did not run"));
  std::vector<std::thread> adders;
  const util::Status held = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    // Takes the row lock through the repository's own call, on the product both adds are for.
    if (util::Result<entities::Product> locked = products_->GetByIDForUpdate(
            tx, util::OrganizationScope(organization_id), catalogue.product.id);
        !locked.ok()) {
      return locked.error();
    }
    const std::int64_t pid = testsupport::BackendPid(tx);
    for (std::size_t i = 0; i < added.size(); ++i) {
      // The index is captured by value because the loop changes it while the thread may still be
      // starting; everything else is by reference and outlives the join.
      adders.emplace_back([&, i] {
        added[i] = processor.CreateProductVariant(util::OrganizationScope(organization_id),
                                                  NewVariant(catalogue.product.id));
      });
    }
    // Without this wait, one add could finish before the other began, and the test would pass
    // without the two ever meeting.
    EXPECT_TRUE(WaitForQueuedWaiters(*db_, pid, 2)) << "the adds did not wait for the lock";
    return util::Ok();
  });
  // After the commit, since the adds need the lock released, and before the ASSERT, since leaving
  // the test with a running thread would end the process.
  for (std::thread& adder : adders) adder.join();
  ASSERT_TRUE(held.ok()) << held.error().message;

  // Which add wins is left open. The test asks for one success and for the other to fail with the
  // cap's message.
  int created = 0;
  for (const util::Result<models::ProductVariantResponse>& result : added) {
    if (result.ok()) {
      ++created;
    } else {
      EXPECT_EQ(result.error().message, "a product has at most 200 variants");
    }
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(StoredVariants(catalogue.product.id), 200);
}

// A create writes the organization of its scope, never the one the record
// names, and hands the stored organization back.
TEST_F(CatalogueRepositoryTest, ACreatedRowIsTheScopesWhateverTheRecordNames) {
  const util::Uuid scope_id = util::Uuid::NewV4();
  const util::OrganizationScope scope(scope_id);
  // Belongs to no seeded catalogue; it is there to differ from scope_id, so a stored organization
  // shows which of the two was used.
  const util::Uuid named = util::Uuid::NewV4();

  entities::Category category;
  category.organization_id = named;
  category.name = "Category " + UniqueSuffix();
  ASSERT_TRUE(categories_->Create(*db_, scope, category).ok());
  EXPECT_EQ(category.organization_id, scope_id);

  // Reads the row back, because the check above covers the record in memory and not what was
  // stored.
  const util::Result<entities::Category> stored = categories_->GetByID(*db_, scope, category.id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(stored->organization_id, scope_id);

  entities::Product product;
  product.organization_id = named;
  product.category_id = category.id;
  product.name = "Product " + UniqueSuffix();
  ASSERT_TRUE(products_->Create(*db_, scope, product).ok());
  EXPECT_EQ(product.organization_id, scope_id);
  const util::Result<entities::Product> read = products_->GetByID(*db_, scope, product.id);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read->organization_id, scope_id);

  // A variant has no organization of its own: its product must be the scope's.
  const Catalogue foreign = Seed(util::Uuid::NewV4());
  entities::ProductVariant variant;
  variant.product_id = foreign.product.id;
  variant.name = "Smuggled";
  const util::Status smuggled = variants_->Create(*db_, scope, variant);
  ASSERT_FALSE(smuggled.ok());
  // The answer is the same as for a product that doesn't exist, so it doesn't reveal that another
  // organization has it.
  EXPECT_TRUE(smuggled.error().IsNotFound()) << smuggled.error().message;
  // The 1 is the variant Seed made, so nothing was added to the foreign product.
  EXPECT_EQ(StoredVariants(foreign.product.id), 1);
}

// Each scoped operation on another organization's ids finds nothing and
// changes nothing; the owner's same call succeeds, so the ids are right.
TEST_F(CatalogueRepositoryTest, AnotherOrganizationsIdsAreNotFoundNorChanged) {
  const util::Uuid owner = util::Uuid::NewV4();
  const util::Uuid intruder = util::Uuid::NewV4();
  const Catalogue mine = Seed(owner);
  // Another organization's catalogue of its own, so the intruder is no empty tenant.
  Seed(intruder);

  // Lists and counts answer none for another organization: taken as not found.
  const auto found = [](bool any) -> util::Status {
    if (!any) return util::NotFoundError();
    return util::Ok();
  };
  using Operation = std::function<util::Status(db::Executor&, const util::OrganizationScope&)>;
  // Each operation is run twice, first with the intruder's scope and then with the owner's. It
  // takes its executor as an argument so that both runs can happen inside a transaction.
  struct Case {
    std::string name;
    Operation run;
  };
  const util::Uuid category_id = mine.category.id;
  const util::Uuid product_id = mine.product.id;
  const util::Uuid variant_id = mine.variant.id;
  // Deletes come last, children before parents.
  const std::vector<Case> cases = {
      {"category GetByID",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         // StatusOf reduces a result to success or error, which gives operations with different
         // return types one signature.
         return testsupport::StatusOf(categories_->GetByID(e, scope, category_id));
       }},
      {"category ShareLockCategory",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         return categories_->ShareLockCategory(e, scope, category_id);
       }},
      {"category GetByIDForUpdate",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         return testsupport::StatusOf(categories_->GetByIDForUpdate(e, scope, category_id));
       }},
      {"category CountProducts",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         // The owner has one product in this category, so the count is 1; the intruder gets 0,
         // which found turns into a not-found error. The case must run before the product is
         // deleted.
         const util::Result<std::int64_t> count = categories_->CountProducts(e, scope, category_id);
         if (!count.ok()) return testsupport::StatusOf(count);
         return found(*count == 1);
       }},
      {"category Update",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         // The row's own organization is the owner's: only the scope may decide.
         entities::Category category = mine.category;
         // The name has to differ from the stored one, or a write by the intruder would leave no
         // trace in the comparison.
         category.name = "Renamed " + UniqueSuffix();
         return categories_->Update(e, scope, category);
       }},
      {"product GetByID",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         return testsupport::StatusOf(products_->GetByID(e, scope, product_id));
       }},
      {"product GetByIDForUpdate",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         return testsupport::StatusOf(products_->GetByIDForUpdate(e, scope, product_id));
       }},
      {"product GetWithCategory",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         return testsupport::StatusOf(products_->GetWithCategory(e, scope, product_id));
       }},
      {"product GetRelations",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         return testsupport::StatusOf(products_->GetRelations(e, scope, product_id));
       }},
      {"product Update",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         // The row's own organization is the owner's: only the scope may decide.
         entities::Product product = mine.product;
         // Differs from the seeded 250 cents, so a write that got through would show.
         product.price = util::Money::FromCents(999);
         return products_->Update(e, scope, product);
       }},
      {"variant GetByID",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         return testsupport::StatusOf(variants_->GetByID(e, scope, variant_id));
       }},
      {"variant GetByProductID",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         const util::Result<std::vector<entities::ProductVariant>> listed =
             variants_->GetByProductID(e, scope, product_id);
         if (!listed.ok()) return testsupport::StatusOf(listed);
         return found(!listed->empty());
       }},
      {"variant Update",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         entities::ProductVariant variant = mine.variant;
         variant.name = "Renamed " + UniqueSuffix();
         return variants_->Update(e, scope, variant);
       }},
      {"variant Delete",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         return variants_->Delete(e, scope, variant_id);
       }},
      {"product Delete",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         return products_->Delete(e, scope, product_id);
       }},
      {"category Delete",
       [&](db::Executor& e, const util::OrganizationScope& scope) {
         return categories_->Delete(e, scope, category_id);
       }},
  };
  const auto stored = [&] {
    // The three rows joined into one string, so a single comparison covers a change to any of
    // them.
    return StoredRow("categories", category_id) + StoredRow("products", product_id) +
           StoredRow("product_variants", variant_id);
  };
  const std::string before = stored();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One transaction for each case, so the locks taken by one operation are gone before the next
    // starts.
    const util::Status refused = db_->InTransaction([&](db::Executor& tx) -> util::Status {
      return c.run(tx, util::OrganizationScope(intruder));
    });
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().IsNotFound()) << refused.error().message;
    EXPECT_EQ(refused.error().message, "record not found");
  }
  // Must stand before the owner's loop, which really does rename, reprice and delete these rows.
  EXPECT_EQ(stored(), before);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const util::Status done = db_->InTransaction([&](db::Executor& tx) -> util::Status {
      return c.run(tx, util::OrganizationScope(owner));
    });
    EXPECT_TRUE(done.ok()) << done.error().message;
  }
  // Confirms that the owner's deletes took effect and did not merely report success.
  EXPECT_EQ(stored(), "<missing><missing><missing>");
}

// Each read of products carries their categories and their variants (by
// created_at) in two round trips, one for a product by id, on the pool and
// inside a transaction alike;
// a category the product's organization cannot see (another organization's,
// set past the checks by SQL) is left out, and the product still reads.
TEST_F(CatalogueRepositoryTest, ProductReadsCarryCategoriesAndVariantsInFewRoundTrips) {
  const util::Uuid owner = util::Uuid::NewV4();
  const util::OrganizationScope scope(owner);
  const Catalogue mine = Seed(owner);
  // Created after the "Large" variant of Seed, so it comes second when variants are ordered by
  // created_at.
  entities::ProductVariant small;
  small.product_id = mine.product.id;
  small.name = "Small";
  ASSERT_TRUE(variants_->Create(*db_, scope, small).ok());
  const Catalogue foreign = Seed(util::Uuid::NewV4());
  entities::Product stray;
  // The stray starts out in a category of its own organization, so that Create accepts it; the
  // UPDATE below then points it at the foreign one.
  stray.category_id = mine.category.id;
  stray.name = "Stray " + UniqueSuffix();
  ASSERT_TRUE(products_->Create(*db_, scope, stray).ok());
  ASSERT_TRUE(db::ExecOnly(*db_, "UPDATE products SET category_id = $2 WHERE id = $1",
                           {db::P(stray.id), db::P(foreign.category.id)})
                  .ok());

  // Expects the seeded product first and the stray second, so each read has to return them in that
  // order. An ASSERT in here leaves the lambda, not the test.
  const auto expect_loaded = [&](const std::vector<entities::Product>& products) {
    ASSERT_EQ(products.size(), 2u);
    const entities::Product& first = products[0];
    EXPECT_EQ(first.id, mine.product.id);
    EXPECT_EQ(first.price, util::Money::FromCents(250));
    ASSERT_TRUE(first.category.has_value());
    EXPECT_EQ(first.category->id, mine.category.id);
    EXPECT_EQ(first.category->name, mine.category.name);
    ASSERT_EQ(first.variants.size(), 2u);
    EXPECT_EQ(first.variants[0].id, mine.variant.id);
    EXPECT_EQ(first.variants[1].name, "Small");
    EXPECT_EQ(first.variants[1].product_id, mine.product.id);
    const entities::Product& second = products[1];
    EXPECT_EQ(second.id, stray.id);
    // The stored category id is still reported as it is; what is left out is the category's own
    // data.
    EXPECT_EQ(second.category_id, foreign.category.id);
    EXPECT_FALSE(second.category.has_value());
    EXPECT_TRUE(second.variants.empty());
  };
  const auto by_id = [&](db::Executor& e) -> util::Result<std::vector<entities::Product>> {
    std::vector<entities::Product> products;
    // One call for each product, which is why this case is allowed two round trips for the pair.
    for (const util::Uuid& id : {mine.product.id, stray.id}) {
      util::Result<entities::Product> product = products_->GetWithCategory(e, scope, id);
      if (!product.ok()) return product.error();
      products.push_back(std::move(*product));
    }
    return products;
  };
  const auto in_page = [&](db::Executor& e) -> util::Result<std::vector<entities::Product>> {
    util::Result<repository::Page<entities::Product>> page = products_->List(e, scope, {}, 10, 0);
    if (!page.ok()) return page.error();
    // The total includes the stray, so a category that can't be seen must not drop its product
    // from the count.
    EXPECT_EQ(page->total, 2);
    // The rows are a member of page, not a local variable, so without the move they would be
    // copied.
    return std::move(page->rows);
  };
  const auto by_ids = [&](db::Executor& e) {
    return repository::SelectProductsByIDs(e, scope, {mine.product.id, stray.id});
  };
  struct Case {
    std::string name;
    std::function<util::Result<std::vector<entities::Product>>(db::Executor&)> read;
    int round_trips;  // on the pool
  };
  const std::vector<Case> cases = {
      {"GetWithCategory, twice", by_id, 2},
      {"List", in_page, 2},
      {"SelectProductsByIDs", by_ids, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new counter for each case, so the round trips of one read don't add to the next.
    testsupport::CountingExecutor counting(*db_);
    const util::Result<std::vector<entities::Product>> pooled = c.read(counting);
    ASSERT_TRUE(pooled.ok()) << pooled.error().message;
    expect_loaded(*pooled);
    EXPECT_EQ(counting.round_trips(), c.round_trips);

    // The same read through a transaction's executor is checked for content alone; round trips are
    // compared for the pool.
    const util::Result<std::vector<entities::Product>> in_transaction =
        db_->InTransaction([&](db::Executor& tx) { return c.read(tx); });
    ASSERT_TRUE(in_transaction.ok()) << in_transaction.error().message;
    expect_loaded(*in_transaction);
  }
}

}  // namespace
