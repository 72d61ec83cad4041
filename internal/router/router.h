#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/http/http_types.h"

namespace router {

using Next = std::function<void()>;
// A step in front of a handler: it may answer and stop, or call next.
using Middleware = std::function<void(http::Request&, http::Response&, const Next&)>;
using HandlerFunc = std::function<void(http::Request&, http::Response&)>;

class RouteGroup;

// Maps a method and a path to a chain of guards and a handler. Literal
// segments win over ":name" parameters at the same place; a path that differs
// from a route only by a trailing slash is redirected (301 for GET, 307
// otherwise); anything else is answered 404. The global steps run for every
// request, matched or not. Built once at start-up, then read-only.
class Router {
 public:
  Router();
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  void Use(Middleware global_step);
  RouteGroup Group(std::string prefix, std::vector<Middleware> guards = {});
  void Handle(std::string_view method, std::string_view path, std::vector<Middleware> guards,
              HandlerFunc handler);

  void Dispatch(http::Request& request, http::Response& response) const;

 private:
  struct Node;
  struct Route;
  void Route404OrRedirect(http::Request& request, http::Response& response) const;
  const Route* Find(std::string_view method, std::string_view path, http::Request* request) const;

  std::vector<Middleware> global_;
  std::unique_ptr<Node> root_;
};

class RouteGroup {
 public:
  RouteGroup(Router& router, std::string prefix, std::vector<Middleware> guards)
      : router_(&router), prefix_(std::move(prefix)), guards_(std::move(guards)) {}

  // A nested group; its guards run after this group's.
  RouteGroup Group(std::string_view relative, std::vector<Middleware> guards = {}) const;

  void GET(std::string_view relative, HandlerFunc handler) const;
  void POST(std::string_view relative, HandlerFunc handler) const;
  void PUT(std::string_view relative, HandlerFunc handler) const;
  void DELETE(std::string_view relative, HandlerFunc handler) const;
  void Handle(std::string_view method, std::string_view relative, HandlerFunc handler) const;

 private:
  Router* router_;
  std::string prefix_;
  std::vector<Middleware> guards_;
};

// Runs steps in order, then the handler; a step that does not call next stops the chain.
void RunChain(const std::vector<Middleware>& steps, const HandlerFunc& handler,
              http::Request& request, http::Response& response);

}  // namespace router
