#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/http/handler_chain.h"
#include "internal/http/http_types.h"

namespace router {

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

  void Use(http::Middleware global_step);
  RouteGroup Group(std::string prefix, std::vector<http::Middleware> guards = {});
  void Handle(std::string_view method, std::string_view path, std::vector<http::Middleware> guards,
              http::HandlerFunc handler);

  void Dispatch(http::Request& request, http::Response& response) const;

 private:
  struct Node;
  struct Route;
  void Route404OrRedirect(http::Request& request, http::Response& response) const;
  const Route* Find(std::string_view method, std::string_view path, http::Request* request) const;

  std::vector<http::Middleware> global_;
  std::unique_ptr<Node> root_;
};

class RouteGroup {
 public:
  RouteGroup(Router& router, std::string prefix, std::vector<http::Middleware> guards)
      : router_(&router), prefix_(std::move(prefix)), guards_(std::move(guards)) {}

  // A nested group; its guards run after this group's.
  RouteGroup Group(std::string_view relative, std::vector<http::Middleware> guards = {}) const;

  void GET(std::string_view relative, http::HandlerFunc handler) const;
  void POST(std::string_view relative, http::HandlerFunc handler) const;
  void PUT(std::string_view relative, http::HandlerFunc handler) const;
  void DELETE(std::string_view relative, http::HandlerFunc handler) const;
  void Handle(std::string_view method, std::string_view relative, http::HandlerFunc handler) const;

 private:
  Router* router_;
  std::string prefix_;
  std::vector<http::Middleware> guards_;
};

// Runs steps in order, then the handler; a step that does not call next stops the chain.
void RunChain(const std::vector<http::Middleware>& steps, const http::HandlerFunc& handler,
              http::Request& request, http::Response& response);

}  // namespace router
