/*
 * Stores routes in a tree of path segments and runs each request through its steps. Registration
 * walks the tree, creating nodes as needed, and leaves a route under its method at the last one.
 * Dispatch runs the global steps with the route lookup as their final handler; the lookup fills in
 * the path parameters and runs the route's own guards and handler, or answers with a redirect or a
 * 404. Groups keep no routes: they join prefixes, collect guards and pass both on to the router.
 */
#include "internal/router/router.h"

#include <map>
#include <stdexcept>

namespace router {
namespace {

// The segments are views into path, which must outlive them. A trailing slash yields a last empty
// segment: "/orders/" gives "orders" and "", and "/" gives one empty segment. A path without a
// leading slash gives none.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> segments;
  if (path.empty() || path.front() != '/') return segments;
  std::size_t start = 1;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    segments.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

// Puts exactly one slash at the seam: "/api/" and "/users" give "/api/users", as do "/api" and
// "users". An empty relative path leaves the prefix as it is, and two empty parts give "/".
std::string JoinPath(std::string_view prefix, std::string_view relative) {
  std::string path(prefix);
  if (!relative.empty()) {
    if (!path.empty() && path.back() == '/' && relative.front() == '/') path.pop_back();
    if ((path.empty() || path.back() != '/') && relative.front() != '/') path.push_back('/');
    path += relative;
  }
  return path.empty() ? "/" : path;
}

// One request's way through its steps, referred to by a single pointer so
// that each step's next fits std::function's own storage (no allocation).
struct Chain {
  const std::vector<http::Middleware>& steps;
  const http::HandlerFunc& handler;
  http::Request& request;
  http::Response& response;
};

// Each step receives a next that resumes at the following index. The chain is held by reference,
// so next has to be called before the step returns.
void RunFrom(const Chain& chain, std::size_t index) {
  if (index == chain.steps.size()) {
    chain.handler(chain.request, chain.response);
    return;
  }
  chain.steps[index](chain.request, chain.response, [&chain, index] { RunFrom(chain, index + 1); });
}

}  // namespace

struct Router::Route {
  std::vector<std::string> param_names;  // by position of the ":name" segments
  std::vector<http::Middleware> guards;
  http::HandlerFunc handler;
};

struct Router::Node {
  std::map<std::string, std::unique_ptr<Node>, std::less<>> literals;
  std::unique_ptr<Node> param;
  std::map<std::string, Route, std::less<>> routes;  // by method

  // Literal children are tried before the parameter child; the first full match wins.
  const Node* Match(const std::vector<std::string_view>& segments, std::size_t index,
                    std::string_view method, std::vector<std::string_view>& captured) const {
    // A path that exists only under another method counts as no match, so the search goes on and
    // may end in a 404.
    if (index == segments.size()) return routes.count(method) ? this : nullptr;
    const std::string_view segment = segments[index];
    if (const auto it = literals.find(segment); it != literals.end()) {
      if (const Node* found = it->second->Match(segments, index + 1, method, captured))
        return found;
    }
    // An empty segment never binds to a parameter: "/users/" does not match "/users/:id" and can
    // be redirected to "/users" instead.
    if (param && !segment.empty()) {
      captured.push_back(segment);
      if (const Node* found = param->Match(segments, index + 1, method, captured)) return found;
      // Undoes the capture of a failed branch, so that captured stays aligned with the route's
      // param_names.
      captured.pop_back();
    }
    return nullptr;
  }
};

Router::Router() : root_(std::make_unique<Node>()) {}
Router::~Router() = default;

void Router::Use(http::Middleware global_step) { global_.push_back(std::move(global_step)); }

RouteGroup Router::Group(std::string prefix, std::vector<http::Middleware> guards) {
  return RouteGroup(*this, std::move(prefix), std::move(guards));
}

void Router::Handle(std::string_view method, std::string_view path,
                    std::vector<http::Middleware> guards, http::HandlerFunc handler) {
  Node* node = root_.get();
  Route route{{}, std::move(guards), std::move(handler)};
  for (const std::string_view segment : SplitPath(path)) {
    if (!segment.empty() && segment.front() == ':') {
      if (!node->param) node->param = std::make_unique<Node>();
      // Names belong to the route, not the node, so routes sharing a parameter node may name it
      // differently.
      route.param_names.emplace_back(segment.substr(1));
      node = node->param.get();
    } else {
      auto& child = node->literals[std::string(segment)];
      if (!child) child = std::make_unique<Node>();
      node = child.get();
    }
  }
  // Paths that differ only in a parameter's name meet at the same node, so "/x/:id" and "/x/:key"
  // clash here for one method.
  if (!node->routes.emplace(std::string(method), std::move(route)).second) {
    throw std::logic_error("route registered twice: " + std::string(method) + " " +
                           std::string(path));
  }
}

// With a null request this only tests whether a route exists; the redirect check uses it that way.
const Router::Route* Router::Find(std::string_view method, std::string_view path,
                                  http::Request* request) const {
  const std::vector<std::string_view> segments = SplitPath(path);
  if (segments.empty()) return nullptr;
  std::vector<std::string_view> captured;
  const Node* node = root_->Match(segments, 0, method, captured);
  if (node == nullptr) return nullptr;
  const Route& route = node->routes.find(method)->second;
  if (request != nullptr) {
    for (std::size_t i = 0; i < route.param_names.size() && i < captured.size(); ++i) {
      request->path_params[route.param_names[i]] = std::string(captured[i]);
    }
  }
  return &route;
}

void Router::Route404OrRedirect(http::Request& request, http::Response& response) const {
  const std::string& path = request.path;
  std::string other = path;
  // The Location is built from the path as sent (still percent-encoded), so
  // nothing a client encodes can turn into header lines or a query.
  std::string location = request.target.substr(0, request.target.find('?'));
  if (path.size() > 1 && path.back() == '/') {
    other.pop_back();
    if (!location.empty() && location.back() == '/') location.pop_back();
  } else {
    other.push_back('/');
    location.push_back('/');
  }
  // Redirects only when the other spelling has a route for this same method. GET
  // /api/v1/orders/?page=2 gets 301 with Location /api/v1/orders?page=2.
  if (Find(request.method, other, nullptr) != nullptr) {
    // 307 makes the client repeat the method and body; after a 301 a client may turn a POST into a
    // GET.
    response.status = request.method == "GET" ? 301 : 307;
    if (!request.raw_query.empty()) location += "?" + request.raw_query;
    response.headers.Set("Location", location);
    response.body.clear();
    return;
  }
  response.status = 404;
  response.headers.Set("Content-Type", "text/plain");
  response.body = "404 page not found";
}

// The lookup happens inside the innermost handler, so path_params are not yet filled while the
// global steps run on the way in.
void Router::Dispatch(http::Request& request, http::Response& response) const {
  const http::HandlerFunc route_step = [this](http::Request& req, http::Response& resp) {
    if (const Route* route = Find(req.method, req.path, &req)) {
      RunChain(route->guards, route->handler, req, resp);
    } else {
      Route404OrRedirect(req, resp);
    }
  };
  RunChain(global_, route_step, request, response);
}

RouteGroup RouteGroup::Group(std::string_view relative,
                             std::vector<http::Middleware> guards) const {
  // Copied, so sibling groups and the parent keep their own guard lists.
  std::vector<http::Middleware> chain = guards_;
  chain.insert(chain.end(), std::make_move_iterator(guards.begin()),
               std::make_move_iterator(guards.end()));
  return RouteGroup(*router_, JoinPath(prefix_, relative), std::move(chain));
}

void RouteGroup::GET(std::string_view relative, http::HandlerFunc handler) const {
  Handle("GET", relative, std::move(handler));
}
void RouteGroup::POST(std::string_view relative, http::HandlerFunc handler) const {
  Handle("POST", relative, std::move(handler));
}
void RouteGroup::PUT(std::string_view relative, http::HandlerFunc handler) const {
  Handle("PUT", relative, std::move(handler));
}
void RouteGroup::DELETE(std::string_view relative, http::HandlerFunc handler) const {
  Handle("DELETE", relative, std::move(handler));
}
void RouteGroup::Handle(std::string_view method, std::string_view relative,
                        http::HandlerFunc handler) const {
  router_->Handle(method, JoinPath(prefix_, relative), guards_, std::move(handler));
}

void RunChain(const std::vector<http::Middleware>& steps, const http::HandlerFunc& handler,
              http::Request& request, http::Response& response) {
  RunFrom(Chain{steps, handler, request, response}, 0);
}

}  // namespace router
