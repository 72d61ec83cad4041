#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/util/result.h"

namespace app {

// The operator command that makes a superadmin, the one role the API cannot
// give: `pos-server create-superadmin --email E --name N`, the password read
// from standard input (without echo on a terminal). A superadmin belongs to
// no organization: its organization id is the all-zero UUID.
struct SuperAdminArguments {
  std::string email;
  std::string name;
};

// Parses the arguments after the command name; the error text says what is wrong.
util::Result<SuperAdminArguments> ParseSuperAdminArguments(const std::vector<std::string>& args);

// Reads the password: from a terminal twice without echo, otherwise the first line of input.
util::Result<std::string> ReadPassword(std::istream& input, bool from_terminal);

// Checks the input, hashes the password and inserts the user; the id of the new user.
util::Result<std::string> CreateSuperAdmin(std::shared_ptr<db::Database> database,
                                           const SuperAdminArguments& arguments,
                                           const std::string& password);

}  // namespace app
