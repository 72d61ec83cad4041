#pragma once

#include <functional>

#include "internal/http/http_types.h"

namespace http {

using Next = std::function<void()>;
// A step in front of a handler: it may answer and stop, or call next.
using Middleware = std::function<void(Request&, Response&, const Next&)>;
using HandlerFunc = std::function<void(Request&, Response&)>;

}  // namespace http
