/*
 * Runs the ingredient and unit repositories against a real database, inside an organization made
 * up for each test. Tests store rows through the fixture's helpers, call one repository operation,
 * and read the rows back to see what was really written. They cover stock arithmetic, also under
 * concurrent callers, the list filter, and the rule that the scope passed to a call, not the
 * organization named in the entity, decides which rows are reached. A unit from another
 * organization must stay unseen even when an ingredient points at it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/ingredient.h"
#include "internal/repository/ingredient_repository.h"
#include "internal/repository/unit_repository.h"
#include "tests/support/foreign_id_cases.h"
#include "tests/support/pg_fixture.h"

namespace {

using testsupport::StatusOf;

// gtest builds a new fixture for each test, so the organization id differs from test to test and
// lists see just that test's rows. scope_ is built from organization_id_ and has to stay declared
// after it.
class IngredientRepositoryTest : public testsupport::PgTest {
 protected:
  // An ingredient of organization_id_; nothing ties it to a stored unit unless unit_id is given.
  entities::Ingredient Add(const std::string& name, std::int64_t stock,
                           bool is_semi_finished = false,
                           const util::Uuid& unit_id = util::Uuid::NewV4()) {
    entities::Ingredient ingredient;
    ingredient.id = util::Uuid::NewV4();
    ingredient.organization_id = organization_id_;
    ingredient.name = name;
    ingredient.unit_id = unit_id;
    ingredient.stock = stock;
    ingredient.is_semi_finished = is_semi_finished;
    // One reading of the clock serves both fields. Tests compare against the returned entity,
    // which holds these values and is not read back from the database.
    ingredient.created_at = ingredient.updated_at = util::Now();
    EXPECT_TRUE(repo_.Create(*db_, scope_, ingredient).ok());
    return ingredient;
  }

  // Takes the organization as an argument, unlike Add, so that a test can place a unit in a
  // different organization and then try to reach it from scope_.
  entities::Unit AddUnit(const util::Uuid& organization_id, const std::string& name) {
    entities::Unit unit;
    unit.id = util::Uuid::NewV4();
    unit.organization_id = organization_id;
    unit.name = name;
    unit.abbreviation = "ab";
    unit.is_active = true;
    unit.created_at = unit.updated_at = util::Now();
    EXPECT_TRUE(units_.Create(*db_, util::OrganizationScope(organization_id), unit).ok());
    return unit;
  }

  entities::Ingredient Read(const util::Uuid& id) {
    util::Result<entities::Ingredient> read = repo_.GetByID(*db_, scope_, id);
    EXPECT_TRUE(read.ok()) << read.error().message;
    // After a failed read the caller gets a default entity. Its comparisons then fail in the
    // ordinary way, and the error result is never dereferenced.
    return read.ok() ? *read : entities::Ingredient{};
  }

  entities::Unit ReadUnit(const util::Uuid& id) {
    util::Result<entities::Unit> read = units_.GetByID(*db_, scope_, id);
    EXPECT_TRUE(read.ok()) << read.error().message;
    return read.ok() ? *read : entities::Unit{};
  }

  // Organizations have no foreign key here, so a fresh id is a fresh organization.
  const util::Uuid organization_id_ = util::Uuid::NewV4();
  const util::OrganizationScope scope_{organization_id_};
  repository::IngredientRepositoryImpl repo_;
  repository::UnitRepositoryImpl units_;
};

TEST_F(IngredientRepositoryTest, UpdateStockAddsSignedQuantitiesInsideTheOrganization) {
  const entities::Ingredient flour = Add("Flour", 100);  // 1.00

  // The quantity is added to the stored value and may be negative: 100 + 250 gives 350, and 350 -
  // 125 gives 225.
  ASSERT_TRUE(repo_.UpdateStock(*db_, scope_, flour.id, 250).ok());
  EXPECT_EQ(Read(flour.id).stock, 350);
  ASSERT_TRUE(repo_.UpdateStock(*db_, scope_, flour.id, -125).ok());
  const entities::Ingredient after = Read(flour.id);
  EXPECT_EQ(after.stock, 225);
  // A stock change counts as a change of the row, so updated_at moves forward while created_at
  // stays as it was.
  EXPECT_GT(after.updated_at, flour.updated_at);
  EXPECT_EQ(after.created_at, flour.created_at);

  // Two ways to miss: a real id under a foreign organization, and an unknown id under the right
  // one. Both must give the same error, so a caller cannot learn that the first id exists.
  for (const util::Status& missed :
       {repo_.UpdateStock(*db_, util::OrganizationScope(util::Uuid::NewV4()), flour.id, 100),
        repo_.UpdateStock(*db_, scope_, util::Uuid::NewV4(), 100)}) {
    ASSERT_FALSE(missed.ok());
    EXPECT_TRUE(missed.error().IsNotFound());
    EXPECT_EQ(missed.error().message, "sql: no rows in result set");
  }
  EXPECT_EQ(Read(flour.id).stock, 225);
}

TEST_F(IngredientRepositoryTest, ConcurrentStockAddsAreNeverLost) {
  constexpr int kAdders = 32;
  const entities::Ingredient sugar = Add("Sugar", 0);
  // The latch lets the threads go together once the last one has arrived, so the updates overlap.
  // An update that read the stock and then wrote back a sum would lose some of them.
  std::latch start(kAdders);
  std::vector<util::Status> statuses(kAdders);
  std::vector<std::thread> adders;
  for (int i = 0; i < kAdders; ++i) {
    // The index is captured by value because the loop goes on changing it. Each thread writes its
    // own element of a vector that is already full size, so the statuses need no lock.
    adders.emplace_back([&, i] {
      start.arrive_and_wait();
      statuses[i] = repo_.UpdateStock(*db_, scope_, sugar.id, 100);
    });
  }
  for (std::thread& adder : adders) adder.join();
  for (const util::Status& status : statuses) {
    EXPECT_TRUE(status.ok()) << status.error().message;
  }
  // 32 additions of 100 make 3200. Any smaller figure means that one addition overwrote another.
  EXPECT_EQ(Read(sugar.id).stock, kAdders * 100);
}

TEST_F(IngredientRepositoryTest, ListNarrowsByTheSemiFinishedFlag) {
  Add("Dough", 0, /*is_semi_finished=*/true);
  Add("Flour", 0);
  Add("Sourdough", 0, /*is_semi_finished=*/true);

  struct Case {
    std::string search;
    std::optional<bool> is_semi_finished;
    std::int64_t total;
  };
  // Searching "dough" finds both "Dough" and "Sourdough", so the match ignores case and may lie
  // inside the name. With the flag set to false it finds nothing, because "Flour", the one plain
  // ingredient, does not contain the word.
  const Case cases[] = {
      {"", std::nullopt, 3}, {"", true, 2}, {"", false, 1}, {"dough", true, 2}, {"dough", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search + " " + (c.is_semi_finished ? std::to_string(*c.is_semi_finished) : "-"));
    // An empty search text becomes no search condition at all, and an absent flag likewise leaves
    // both kinds in the list.
    const repository::IngredientFilter filter{
        std::nullopt, c.search.empty() ? std::nullopt : std::optional<std::string>(c.search),
        c.is_semi_finished};
    util::Result<repository::Page<entities::Ingredient>> page =
        repo_.GetAll(*db_, scope_, filter, 1, 10);
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(page->total, c.total);
    // The page size of 10 exceeds the three stored rows, so the first page must hold as many rows
    // as the total says.
    EXPECT_EQ(static_cast<std::int64_t>(page->rows.size()), c.total);
    for (const entities::Ingredient& row : page->rows) {
      if (c.is_semi_finished) {
        EXPECT_EQ(row.is_semi_finished, *c.is_semi_finished);
      }
      EXPECT_FALSE(row.unit.has_value()) << "no stored unit to join";
    }
  }
}

// Another organization's by-id operations on this organization's unit and
// ingredient miss them and change nothing, each with the no-rows error.
TEST_F(IngredientRepositoryTest, AnotherOrganizationsIdsAreNotFoundNorChanged) {
  const entities::Unit gram = AddUnit(organization_id_, "Gram");
  const entities::Ingredient salt = Add("Salt", 500, false, gram.id);
  const util::OrganizationScope other(util::Uuid::NewV4());
  // The copies keep the real ids and the owner's organization id. What makes the updates below
  // miss is the scope argument alone.
  entities::Unit renamed_unit = gram;
  renamed_unit.name = "Renamed";
  entities::Ingredient renamed_ingredient = salt;
  renamed_ingredient.name = "Renamed";
  renamed_ingredient.stock = 1;

  testsupport::ExpectAnsweredAsUnknown(
      {
          {"unit GetByID", [&] { return StatusOf(units_.GetByID(*db_, other, gram.id)); }},
          {"unit GetByIDForUpdate",
           [&] { return StatusOf(units_.GetByIDForUpdate(*db_, other, gram.id)); }},
          {"unit Update", [&] { return units_.Update(*db_, other, renamed_unit); }},
          {"unit Delete", [&] { return units_.Delete(*db_, other, gram.id); }},
          {"ingredient GetByID", [&] { return StatusOf(repo_.GetByID(*db_, other, salt.id)); }},
          {"ingredient GetByIDForUpdate",
           [&] { return StatusOf(repo_.GetByIDForUpdate(*db_, other, salt.id)); }},
          {"ingredient Update", [&] { return repo_.Update(*db_, other, renamed_ingredient); }},
          {"ingredient UpdateStock", [&] { return repo_.UpdateStock(*db_, other, salt.id, 100); }},
          {"ingredient Delete", [&] { return repo_.Delete(*db_, other, salt.id); }},
      },
      "sql: no rows in result set", [&] {
        // Equal names alone would not reveal a write that put back the same values, so the update
        // times are compared as well.
        const entities::Unit unit_after = ReadUnit(gram.id);
        EXPECT_EQ(unit_after.name, "Gram");
        EXPECT_EQ(unit_after.updated_at, gram.updated_at);
        const entities::Ingredient after = Read(salt.id);
        EXPECT_EQ(after.name, "Salt");
        EXPECT_EQ(after.stock, 500);
        EXPECT_EQ(after.updated_at, salt.updated_at);
        // The unit must be present before the next line looks into it. Its presence also shows
        // that the refused delete left the unit in place.
        ASSERT_TRUE(after.unit.has_value());
        EXPECT_EQ(after.unit->id, gram.id);
      });
}

TEST_F(IngredientRepositoryTest, ReadsNeverJoinAUnitOfAnotherOrganization) {
  const entities::Unit foreign = AddUnit(util::Uuid::NewV4(), "Foreign gram");
  // The insert is accepted although the unit belongs to someone else, so keeping that unit hidden
  // is left to the reads.
  const entities::Ingredient pepper = Add("Pepper", 0, false, foreign.id);

  EXPECT_FALSE(Read(pepper.id).unit.has_value());
  // The list builds its rows by a separate call, so it is checked as well as the read by id.
  const repository::IngredientFilter filter{std::nullopt, std::string("Pepper"), std::nullopt};
  util::Result<repository::Page<entities::Ingredient>> page =
      repo_.GetAll(*db_, scope_, filter, 1, 10);
  ASSERT_TRUE(page.ok()) << page.error().message;
  ASSERT_EQ(page->rows.size(), 1u);
  EXPECT_FALSE(page->rows[0].unit.has_value());
}

// Inserts and saves write and match the scope's organization: an entity that
// names another one neither lands there nor reaches that one's rows.
TEST_F(IngredientRepositoryTest, InsertsAndSavesTakeTheOrganizationFromTheScope) {
  const util::Uuid other = util::Uuid::NewV4();
  const entities::Unit others_gram = AddUnit(other, "Other gram");

  entities::Unit gram = others_gram;  // names the other organization
  gram.id = util::Uuid::NewV4();
  gram.name = "Gram";
  ASSERT_TRUE(units_.Create(*db_, scope_, gram).ok());
  EXPECT_EQ(ReadUnit(gram.id).organization_id, organization_id_);
  // Add stores a first ingredient. The lines after it reuse the entity under a new id and with a
  // foreign organization, so the second Create inserts another row.
  entities::Ingredient salt = Add("Salt", 500, false, gram.id);
  salt.id = util::Uuid::NewV4();
  salt.organization_id = other;
  ASSERT_TRUE(repo_.Create(*db_, scope_, salt).ok());
  EXPECT_EQ(Read(salt.id).organization_id, organization_id_);

  salt.name = "Sea salt";
  // The entity still names the other organization here. The save succeeds because the row is
  // looked up by the scope, and the stored organization is unchanged afterwards.
  ASSERT_TRUE(repo_.Update(*db_, scope_, salt).ok());
  const entities::Ingredient saved = Read(salt.id);
  EXPECT_EQ(saved.name, "Sea salt");
  EXPECT_EQ(saved.organization_id, organization_id_);

  entities::Unit renamed = others_gram;
  renamed.name = "Renamed";
  // Id and organization in the entity both match a stored unit, but the scope does not, so nothing
  // is found to update.
  const util::Status missed = units_.Update(*db_, scope_, renamed);
  ASSERT_FALSE(missed.ok());
  EXPECT_TRUE(missed.error().IsNotFound());
  // The unit has to be read under its own organization, since scope_ cannot see it.
  util::Result<entities::Unit> untouched =
      units_.GetByID(*db_, util::OrganizationScope(other), others_gram.id);
  ASSERT_TRUE(untouched.ok()) << untouched.error().message;
  EXPECT_EQ(untouched->name, "Other gram");
}

}  // namespace
