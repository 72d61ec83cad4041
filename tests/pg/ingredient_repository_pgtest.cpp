#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/ingredient.h"
#include "internal/repository/ingredient_repository.h"
#include "tests/support/pg_fixture.h"

namespace {

class IngredientRepositoryTest : public testsupport::PgTest {
 protected:
  void SetUp() override {
    testsupport::PgTest::SetUp();
    if (db_ != nullptr) repo_ = std::make_unique<repository::IngredientRepositoryImpl>(db_);
  }

  // An ingredient of organization_id_; nothing ties it to a stored unit.
  entities::Ingredient Add(const std::string& name, std::int64_t stock,
                           bool is_semi_finished = false) {
    entities::Ingredient ingredient;
    ingredient.id = util::Uuid::NewV4();
    ingredient.organization_id = organization_id_;
    ingredient.name = name;
    ingredient.unit_id = util::Uuid::NewV4();
    ingredient.stock = stock;
    ingredient.is_semi_finished = is_semi_finished;
    ingredient.created_at = ingredient.updated_at = util::Now();
    EXPECT_TRUE(repo_->Create(ingredient).ok());
    return ingredient;
  }

  entities::Ingredient Read(const util::Uuid& id) {
    util::Result<entities::Ingredient> read = repo_->GetByID(id, organization_id_);
    EXPECT_TRUE(read.ok()) << read.error().message;
    return read.ok() ? *read : entities::Ingredient{};
  }

  // Organizations have no foreign key here, so a fresh id is a fresh organization.
  const util::Uuid organization_id_ = util::Uuid::NewV4();
  std::unique_ptr<repository::IngredientRepositoryImpl> repo_;
};

TEST_F(IngredientRepositoryTest, UpdateStockAddsSignedQuantitiesInsideTheOrganization) {
  const entities::Ingredient flour = Add("Flour", 100);  // 1.00

  ASSERT_TRUE(repo_->UpdateStock(flour.id, 250, organization_id_).ok());
  EXPECT_EQ(Read(flour.id).stock, 350);
  ASSERT_TRUE(repo_->UpdateStock(flour.id, -125, organization_id_).ok());
  const entities::Ingredient after = Read(flour.id);
  EXPECT_EQ(after.stock, 225);
  EXPECT_GT(after.updated_at, flour.updated_at);
  EXPECT_EQ(after.created_at, flour.created_at);

  for (const util::Status& missed :
       {repo_->UpdateStock(flour.id, 100, util::Uuid::NewV4()),
        repo_->UpdateStock(util::Uuid::NewV4(), 100, organization_id_)}) {
    ASSERT_FALSE(missed.ok());
    EXPECT_TRUE(missed.error().IsNotFound());
    EXPECT_EQ(missed.error().message, "sql: no rows in result set");
  }
  EXPECT_EQ(Read(flour.id).stock, 225);
}

TEST_F(IngredientRepositoryTest, ConcurrentStockAddsAreNeverLost) {
  constexpr int kAdders = 32;
  const entities::Ingredient sugar = Add("Sugar", 0);
  std::latch start(kAdders);
  std::vector<util::Status> statuses(kAdders);
  std::vector<std::thread> adders;
  for (int i = 0; i < kAdders; ++i) {
    adders.emplace_back([&, i] {
      start.arrive_and_wait();
      statuses[i] = repo_->UpdateStock(sugar.id, 100, organization_id_);
    });
  }
  for (std::thread& adder : adders) adder.join();
  for (const util::Status& status : statuses) {
    EXPECT_TRUE(status.ok()) << status.error().message;
  }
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
  const Case cases[] = {
      {"", std::nullopt, 3}, {"", true, 2}, {"", false, 1}, {"dough", true, 2}, {"dough", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search + " " + (c.is_semi_finished ? std::to_string(*c.is_semi_finished) : "-"));
    util::Result<repository::Page<entities::Ingredient>> page =
        repo_->GetAll(organization_id_, std::nullopt, 1, 10, c.search, c.is_semi_finished);
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(page->total, c.total);
    EXPECT_EQ(static_cast<std::int64_t>(page->rows.size()), c.total);
    for (const entities::Ingredient& row : page->rows) {
      if (c.is_semi_finished) {
        EXPECT_EQ(row.is_semi_finished, *c.is_semi_finished);
      }
      EXPECT_FALSE(row.unit.has_value()) << "no stored unit to join";
    }
  }
}

}  // namespace
