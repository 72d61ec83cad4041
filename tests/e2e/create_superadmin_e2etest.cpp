// The operator command that makes a superadmin, run as the real binary with
// the server's configuration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/db/statement.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/server_process.h"
#include "tests/support/test_env.h"

namespace {

using ::testing::HasSubstr;
using testsupport::ServerProcess;
using testsupport::ServerSettings;

// Drives the create-superadmin command as a child process and judges it by exit status, output and
// the users table. Command builds the settings, with the password going in on standard input and
// not as an argument, and Run starts the process and waits for its end, after which the tests read
// its streams. One test follows an account from creation to a signed-in request; the other feeds
// refused input and counts rows afterwards.
class CreateSuperAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    POS_REQUIRE_ENV("POS_SERVER_BIN");
    POS_REQUIRE_ENV("POS_TEST_PG_PORT");
  }

  // Runs the command to its end; the exit status.
  static int Run(ServerProcess& process) {
    // The command ends by itself and never serves requests, so there is no readiness to wait for.
    process.Start(/*wait_ready=*/false);
    return process.WaitExit();
  }
  static ServerSettings Command(std::vector<std::string> arguments, std::string input) {
    ServerSettings settings;
    settings.arguments = std::move(arguments);
    // The subcommand goes in front of the flags, so an empty argument list still runs
    // create-superadmin and reaches its usage message.
    settings.arguments.insert(settings.arguments.begin(), "create-superadmin");
    settings.standard_input = std::move(input);
    return settings;
  }
};

TEST_F(CreateSuperAdminTest, CreatesAHashedSuperadminWhoCanSignIn) {
  // A fresh address per run keeps rows left in the shared database from turning this into the
  // "already exists" case.
  const std::string email = "root-" + testsupport::UniqueSuffix() + "@example.com";
  ServerProcess command(Command({"--email", email, "--name", "Root"}, "a long password\n"));
  ASSERT_EQ(Run(command), 0) << command.Stderr();
  EXPECT_THAT(command.Stdout(), HasSubstr("Created superadmin " + email));
  // Both streams are joined, so the password showing up in either one fails the test.
  EXPECT_THAT(command.Stdout() + command.Stderr(), ::testing::Not(HasSubstr("a long password")));

  const auto& db = *testsupport::SharedPg();
  const auto rows =
      db->Exec("SELECT role, organization_id, password_hash, is_active FROM users WHERE email = $1",
               {db::P(email)});
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].Text("role"), "superadmin");
  EXPECT_TRUE((*rows)[0].Uuid("organization_id").IsNil());
  // In a bcrypt hash "$2b$" is the variant and "10$" the cost, seven characters in all.
  EXPECT_EQ((*rows)[0].Text("password_hash").substr(0, 7), "$2b$10$");
  EXPECT_TRUE((*rows)[0].Bool("is_active"));

  // Without the subcommand the same binary serves; a login here proves that it accepts the hash
  // the command wrote.
  ServerProcess server;
  server.Start();
  const auto login = server.Client().Send(
      "POST", "/api/v1/auth/login",
      nlohmann::ordered_json{{"email", email}, {"password", "a long password"}}.dump());
  ASSERT_EQ(login.status, 200) << login.body;
  const std::string token = login.Json()["data"]["token"];
  EXPECT_EQ(server.Client().Get("/api/v1/organizations", {"Authorization: Bearer " + token}).status,
            200);
}

TEST_F(CreateSuperAdminTest, RefusesBadInputWithoutWritingAnything) {
  const std::string taken = "taken-" + testsupport::UniqueSuffix() + "@example.com";
  ServerProcess first(Command({"--email", taken, "--name", "First"}, "first password\n"));
  ASSERT_EQ(Run(first), 0) << first.Stderr();

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    // 2 for a command line that cannot be used, 1 for well-formed arguments whose values or
    // password are refused.
    int status;
    const char* message;
  };
  // Shared by the password cases and never created, so a row under it means that a refused run
  // wrote something.
  const std::string fresh = "fresh-" + testsupport::UniqueSuffix() + "@example.com";
  // Ten spaces are more than eight characters and still get the length refusal, so blanks do not
  // count as a password. 73 bytes is one past the limit of 72.
  const std::vector<Case> cases = {
      {"no arguments", {}, "password1\n", 2, "usage: pos-server create-superadmin"},
      {"unknown flag", {"--role", "admin"}, "password1\n", 2, "unknown argument --role"},
      {"flag without value", {"--email"}, "password1\n", 2, "--email needs a value"},
      {"bad e-mail",
       {"--email", "not-an-email", "--name", "N"},
       "password1\n",
       1,
       "email format is invalid"},
      {"short password",
       {"--email", fresh, "--name", "N"},
       "short\n",
       1,
       "password must be at least 8 characters"},
      {"blank password",
       {"--email", fresh, "--name", "N"},
       "          \n",
       1,
       "password must be at least 8 characters"},
      {"password longer than bcrypt reads",
       {"--email", fresh, "--name", "N"},
       std::string(73, 'p') + "\n",
       1,
       "password length exceeds 72 bytes"},
      {"no password", {"--email", fresh, "--name", "N"}, "", 1, "no password on standard input"},
      {"e-mail taken", {"--email", taken, "--name", "N"}, "password1\n", 1, "already exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerProcess command(Command(c.arguments, c.input));
    EXPECT_EQ(Run(command), c.status);
    EXPECT_THAT(command.Stderr(), HasSubstr(c.message));
  }
  const auto& db = *testsupport::SharedPg();
  const auto count =
      db::QueryCount(*db, "SELECT COUNT(*) AS count FROM users WHERE email IN ($1, $2)",
                     {db::P(taken), db::P(fresh)});
  ASSERT_TRUE(count.ok());
  // The one row is the first account; a duplicate of it or a row for the fresh address would raise
  // the count.
  EXPECT_EQ(*count, 1);
}

}  // namespace
