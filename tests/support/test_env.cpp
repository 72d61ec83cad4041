/*
 * Makes short random suffixes from the first 13 characters of a version 4 UUID, which are 12 hex
 * digits and a hyphen.
 */
#include "tests/support/test_env.h"

#include "internal/util/uuid.h"

namespace testsupport {

std::string UniqueSuffix() { return util::Uuid::NewV4().ToString().substr(0, 13); }

}  // namespace testsupport
