/*
 * Checks that a partial update does not undo a change to another field that a concurrent
 * transaction commits while the update waits. The fixture holds a row on one thread, starts a
 * processor's update on a second, and lets the holder commit once the database shows the update
 * waiting. A table of cases takes this through categories, outlets, organizations, users and
 * product variants, some with the two fields in separate columns and some with both inside one
 * JSON document. Each case compares the update's answer and a fresh read with the same expected
 * text.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/database.h"
#include "internal/db/statement.h"
#include "internal/processor/category_processor.h"
#include "internal/processor/organization_processor.h"
#include "internal/processor/outlet_processor.h"
#include "internal/processor/product_variant_processor.h"
#include "internal/processor/user_processor.h"
#include "internal/repository/category_repository.h"
#include "internal/repository/organization_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/product_repository.h"
#include "internal/repository/product_variant_repository.h"
#include "internal/repository/user_repository.h"
#include "internal/util/clock.h"
#include "tests/support/api_fixture.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/concurrency.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::Signal;
using testsupport::UniqueSuffix;

// Two partial updates of one row that change different fields: the other
// writer holds the row (changed, not yet committed) while the update under
// test starts; once the update waits for it, the other commits. The update
// must then merge into the row as committed, so both changes are kept.
class PartialUpdateRaceTest : public testsupport::PgTest {
 protected:
  void SetUp() override {
    PgTest::SetUp();
    if (db_ == nullptr) return;
    tenant_ = testsupport::SeedTenant(*db_);
  }

  util::Uuid organization() const { return tenant_.organization_id; }

  // Builds the chain a variant needs: category, then product, then variant. The product goes in by
  // plain SQL under an id generated here, and the variant through its repository, which fills in
  // the id returned.
  util::Uuid SeedVariant() {
    const util::Uuid category_id = testsupport::SeedCategory(*db_, organization());
    const util::Uuid product_id = util::Uuid::NewV4();
    const util::Status product =
        db::ExecOnly(*db_,
                     "INSERT INTO products (id, organization_id, category_id, name, price) "
                     "VALUES ($1, $2, $3, $4, 1)",
                     {db::P(product_id), db::P(organization()), db::P(category_id),
                      db::P("Product " + UniqueSuffix())});
    EXPECT_TRUE(product.ok()) << product.error().message;
    entities::ProductVariant variant;
    variant.product_id = product_id;
    variant.name = "Variant";
    EXPECT_TRUE(variants_->Create(*db_, util::OrganizationScope(organization()), variant).ok());
    return variant.id;
  }

  // Runs held_change in a transaction that commits only once update, started
  // meanwhile on another thread, waits for the row; answers update's answer.
  util::Result<std::string> UpdateWhileHeld(
      const std::function<util::Status(db::Executor&)>& held_change,
      const std::function<util::Result<std::string>()>& update) {
    // Set on the holder's thread before it raises holds, and read here only after that wait has
    // succeeded, so a zero is not passed on as a backend id.
    std::atomic<std::int64_t> holder_pid{0};
    Signal holds;
    Signal may_commit;
    // Starts as an error, so a holder that did not run is reported as a failure. Only the holder's
    // thread writes it, and it is read after the join.
    util::Status held = util::Error("not run");
    std::thread holder([&] {
      held = db_->InTransaction([&](db::Executor& tx) -> util::Status {
        holder_pid = testsupport::BackendPid(tx);
        // If the change fails, holds is not raised. The wait below then answers false, no updater
        // is started, and the error surfaces in the check of held.
        if (util::Status changed = held_change(tx); !changed.ok()) return changed;
        holds.Raise();
        if (!may_commit.Wait()) return util::Error("the holder was never let go");
        return util::Ok();
      });
    });
    // Stays an error when the updater was not started, and that is what the caller then receives.
    util::Result<std::string> updated = util::Error("not run");
    std::thread updater;
    // The update may start only once the row is locked. Started earlier, it could finish before
    // the holder's change and the two would not overlap.
    if (holds.Wait()) {
      updater = std::thread([&] { updated = update(); });
      // Waits until one backend is blocked by the holder's. This proves that the overlap happened,
      // which a fixed delay could not. It only records a failure, so the threads below are still
      // released and joined.
      EXPECT_TRUE(testsupport::WaitForWaiters(*db_, holder_pid, 1))
          << "the update never waited for the held row";
    }
    // Raised on every path, even when no update was seen waiting, because the holder does not
    // commit before it and the join below would be held up.
    may_commit.Raise();
    // The holder goes first: its commit releases the row lock the updater is waiting for.
    holder.join();
    // Joining a thread that was not started throws, hence the check.
    if (updater.joinable()) updater.join();
    EXPECT_TRUE(held.ok()) << held.error().message;
    return updated;
  }

  // Declared before the repositories because their initializers use it, and members are
  // initialized in order of declaration.
  std::shared_ptr<const util::Clock> clock_ = std::make_shared<util::SystemClock>();
  std::shared_ptr<repository::CategoryRepositoryImpl> categories_ =
      std::make_shared<repository::CategoryRepositoryImpl>(clock_);
  std::shared_ptr<repository::OutletRepositoryImpl> outlets_ =
      std::make_shared<repository::OutletRepositoryImpl>(clock_);
  std::shared_ptr<repository::OrganizationRepositoryImpl> organizations_ =
      std::make_shared<repository::OrganizationRepositoryImpl>(clock_);
  std::shared_ptr<repository::UserRepositoryImpl> users_ =
      std::make_shared<repository::UserRepositoryImpl>(clock_);
  std::shared_ptr<repository::ProductRepositoryImpl> products_ =
      std::make_shared<repository::ProductRepositoryImpl>(clock_);
  std::shared_ptr<repository::ProductVariantRepositoryImpl> variants_ =
      std::make_shared<repository::ProductVariantRepositoryImpl>(clock_);
  testsupport::SeededTenant tenant_;
};

// Joins the two fields of a case into one text, so that a single comparison shows which of them
// was lost.
std::string Pair(const std::string& first, const std::string& second) {
  return first + " | " + second;
}

TEST_F(PartialUpdateRaceTest, AFieldTheUpdateLeavesAloneKeepsTheOtherWritersChange) {
  struct Case {
    const char* shape;
    std::function<util::Uuid()> seed;
    // The other writer's change of one field, on its open transaction.
    std::function<util::Status(db::Executor&, const util::Uuid&)> held_change;
    // The partial update of another field; answers the two fields as answered.
    std::function<util::Result<std::string>(const util::Uuid&)> update;
    // The two fields as stored.
    std::function<util::Result<std::string>(const util::Uuid&)> stored;
    // What both the answer and the stored row must read, in the order update and stored pass the
    // fields to Pair.
    std::string both;
  };
  // The processors use the same repositories as the held changes, but run their updates on db_ and
  // not on the holder's open transaction.
  processor::CategoryProcessorImpl category_processor(db_, categories_);
  processor::OutletProcessorImpl outlet_processor(db_, outlets_);
  processor::OrganizationProcessorImpl organization_processor(db_, organizations_, users_,
                                                              outlets_);
  processor::UserProcessorImpl user_processor(db_, users_, organizations_, outlets_);
  processor::ProductVariantProcessorImpl variant_processor(db_, variants_, products_);

  const std::vector<Case> cases = {
      {"category: image URL and sort order, both kept in the metadata",
       [&] { return testsupport::SeedCategory(*db_, organization()); },
       [&](db::Executor& tx, const util::Uuid& id) -> util::Status {
         // The locking read keeps the row until the holder's transaction ends, so the save that
         // follows works on the latest committed version.
         const util::OrganizationScope scope(organization());
         util::Result<entities::Category> row = categories_->GetByIDForUpdate(tx, scope, id);
         if (!row.ok()) return row.error();
         // Sort order and image URL share one metadata document. An update that wrote back a
         // document read before this commit would drop the 7.
         row->metadata["sort_order"] = 7;
         return categories_->Update(tx, scope, *row);
       },
       [&](const util::Uuid& id) -> util::Result<std::string> {
         models::UpdateCategoryRequest request;
         request.image_url = "front.png";
         const util::OrganizationScope scope(organization());
         auto answer = category_processor.UpdateCategory(scope, id, request);
         if (!answer.ok()) return answer.error();
         return Pair(answer->image_url.value_or(""), std::to_string(answer->sort_order));
       },
       [&](const util::Uuid& id) -> util::Result<std::string> {
         auto row = categories_->GetByID(*db_, util::OrganizationScope(organization()), id);
         if (!row.ok()) return row.error();
         // The fallbacks make a loss visible: without the sort order the text is "front.png | 0",
         // without the image " | 7".
         return Pair(row->metadata.value("image_url", ""),
                     std::to_string(row->metadata.value("sort_order", 0)));
       },
       "front.png | 7"},
      {"outlet of the caller's organization: name and address", [&] { return tenant_.outlet_id; },
       [&](db::Executor& tx, const util::Uuid& id) -> util::Status {
         const util::OrganizationScope scope(organization());
         util::Result<entities::Outlet> row = outlets_->GetByIDForUpdate(tx, scope, id);
         if (!row.ok()) return row.error();
         // The address is a column of its own, and the request below leaves it unset. Saving a
         // whole row read too early would still put the old address back.
         row->address = "1 Held Street";
         return outlets_->Update(tx, scope, *row);
       },
       [&](const util::Uuid& id) -> util::Result<std::string> {
         models::UpdateOutletRequest request;
         request.name = "Renamed outlet";
         auto answer =
             outlet_processor.UpdateOutlet(util::OrganizationScope(organization()), id, request);
         if (!answer.ok()) return answer.error();
         return Pair(answer->name, answer->address.value_or(""));
       },
       [&](const util::Uuid& id) -> util::Result<std::string> {
         auto row = outlets_->GetByID(*db_, util::OrganizationScope(organization()), id);
         if (!row.ok()) return row.error();
         return Pair(row->name, row->address.value_or(""));
       },
       "Renamed outlet | 1 Held Street"},
      {"organization, by the superadmin: name, and the plan set on its own",
       [&] { return organization(); },
       [&](db::Executor& tx, const util::Uuid& id) {
         // No locking read comes first here; PostgreSQL locks the row for the UPDATE itself and
         // keeps it locked until the commit.
         return organizations_->UpdatePlanType(tx, id, "premium");
       },
       [&](const util::Uuid& id) -> util::Result<std::string> {
         models::UpdateOrganizationRequest request;
         request.name = "Renamed organization";
         // Takes the bare id where the other updates take an organization scope.
         auto answer = organization_processor.UpdateAnyOrganization(id, request);
         if (!answer.ok()) return answer.error();
         return Pair(answer->name, answer->plan_type);
       },
       [&](const util::Uuid& id) -> util::Result<std::string> {
         auto row = organizations_->GetByID(*db_, id);
         if (!row.ok()) return row.error();
         return Pair(row->name, row->plan_type);
       },
       "Renamed organization | premium"},
      {"user: name, and the deactivation written on its own",
       [&] { return testsupport::SeedUser(*db_, organization(), "cashier").id; },
       [&](db::Executor& tx, const util::Uuid& id) {
         // The sharpest case in practice: an update that saved a stale row would make the user
         // active again, giving "Renamed user | active".
         return users_->UpdateActiveStatus(tx, util::OrganizationScope(organization()), id, false);
       },
       [&](const util::Uuid& id) -> util::Result<std::string> {
         models::UpdateUserRequest request;
         request.name = "Renamed user";
         auto answer =
             user_processor.UpdateUser(util::OrganizationScope(organization()), id, request);
         if (!answer.ok()) return answer.error();
         return Pair(answer->name, answer->is_active ? "active" : "inactive");
       },
       [&](const util::Uuid& id) -> util::Result<std::string> {
         auto row = users_->GetByID(*db_, util::OrganizationScope(organization()), id);
         if (!row.ok()) return row.error();
         return Pair(row->name, row->is_active ? "active" : "inactive");
       },
       "Renamed user | inactive"},
      {"variant, a child read through its product: two keys merged into the metadata",
       [&] { return SeedVariant(); },
       [&](db::Executor& tx, const util::Uuid& id) -> util::Status {
         const util::OrganizationScope scope(organization());
         util::Result<entities::ProductVariant> row = variants_->GetByIDForUpdate(tx, scope, id);
         if (!row.ok()) return row.error();
         // The held change adds one key and the request another. The request does not mention
         // "color", so "red | L" appears only if the new keys are merged into the committed
         // document; replacing it would give " | L".
         row->metadata["color"] = "red";
         return variants_->Update(tx, scope, *row);
       },
       [&](const util::Uuid& id) -> util::Result<std::string> {
         models::UpdateProductVariantRequest request;
         request.metadata = nlohmann::ordered_json{{"size", "L"}};
         const util::OrganizationScope scope(organization());
         auto answer = variant_processor.UpdateProductVariant(scope, id, request);
         if (!answer.ok()) return answer.error();
         // Read from the answer with empty fallbacks, so a missing key shows as an empty side
         // instead of an exception.
         return Pair(answer->metadata.value("color", ""), answer->metadata.value("size", ""));
       },
       [&](const util::Uuid& id) -> util::Result<std::string> {
         auto row = variants_->GetByID(*db_, util::OrganizationScope(organization()), id);
         if (!row.ok()) return row.error();
         return Pair(row->metadata.value("color", ""), row->metadata.value("size", ""));
       },
       "red | L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    // Seeded and committed before the race, since both connections must be able to see the row.
    const util::Uuid id = c.seed();
    // Binds the id of this case's row to the two actions; both threads have been joined by the
    // time the call returns, so the references stay valid.
    util::Result<std::string> answered = UpdateWhileHeld(
        [&](db::Executor& tx) { return c.held_change(tx, id); }, [&] { return c.update(id); });
    // A fatal failure here ends the whole test, so the cases after it do not run.
    ASSERT_TRUE(answered.ok()) << answered.error().message;
    // Checked apart from the stored row, because an update could save the merged row and still
    // answer with what it had read before waiting.
    EXPECT_EQ(*answered, c.both) << "answered";
    util::Result<std::string> stored = c.stored(id);
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    EXPECT_EQ(*stored, c.both) << "stored";
  }
}

}  // namespace
