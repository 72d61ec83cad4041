#pragma once

#include <functional>
#include <vector>

#include "tests/support/http_client.h"

namespace testsupport {

// Runs send(0) ... send(count - 1) on count threads released together, so the
// requests reach the server as close to the same moment as the client allows;
// returns the answers by index.
std::vector<HttpAnswer> SendAtOnce(int count, const std::function<HttpAnswer(int)>& send);

}  // namespace testsupport
