// Matching, path parameters, trailing-slash redirects, 404 answers and guard
// order of the router, on a hand-built route table with small handlers.
#include "internal/router/router.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "internal/http/http_types.h"

namespace {

using testing::ElementsAre;

// Drives a router by hand: a request is built from a method and a target, Dispatch fills a
// response, and the tests compare status, body, headers and path parameters. Fixture tests start
// from one shared route table, rebuilt for each test, while the others set up small routers of
// their own. Handlers and guards leave marks, either a name in the body or an entry in a trace
// vector, so order and early stops become visible. Steps hold the trace by reference, so it is
// declared before the router that writes to it.
http::Request MakeRequest(std::string method, std::string_view target) {
  http::Request request;
  request.method = std::move(method);
  EXPECT_TRUE(request.SetTarget(target)) << target;
  return request;
}

// A handler that answers with its own name, so a test sees which route won.
http::HandlerFunc Named(std::string name) {
  // The name is captured by copy because the handler runs long after this function has returned.
  return [name](http::Request&, http::Response& response) {
    response.status = 200;
    response.body = name;
  };
}

// A route table with literal and parameter segments at the same places, so matching has to choose
// between them and sometimes back out of its first choice.
class RouterMatching : public testing::Test {
 protected:
  RouterMatching() {
    router_.Handle("GET", "/health", {}, Named("health"));
    // The group objects are locals: they register into router_ and may go out of scope while their
    // routes stay.
    const router::RouteGroup api = router_.Group("/api/v1");
    const router::RouteGroup orders = api.Group("/orders");
    // Registered for POST only, so a GET of the same path has to fall through to "/:id" with id
    // "void".
    orders.POST("/void", Named("void"));
    orders.GET("/:id", Named("get-order"));
    orders.POST("/:id", Named("post-order"));
    orders.POST("/:id/refund", Named("refund"));
    const router::RouteGroup outlets = api.Group("/outlets");
    outlets.GET("/list", Named("list"));
    outlets.GET("/detail/:id", Named("detail"));
    // Shares its first segment with the literals "list" and "detail", which lets a request start
    // down a literal branch that cannot finish.
    outlets.GET("/:outlet_id/tables/available", Named("available"));
    // The one route here that ends in a slash, needed to test the redirect that adds one.
    api.Group("/things").GET("/", Named("things-with-slash"));
  }

  // Sends one request through the table. The request is kept in last_ because Dispatch writes the
  // path parameters into it, and the tests read them there after the call.
  http::Response Send(std::string method, std::string_view target) {
    last_ = MakeRequest(std::move(method), target);
    http::Response response;
    router_.Dispatch(last_, response);
    return response;
  }

  router::Router router_;
  // Holds only the latest request; each Send replaces it, so parameters must be checked before the
  // next one.
  http::Request last_;
};

TEST_F(RouterMatching, RoutesAndPathParameters) {
  const struct {
    const char* method;
    const char* target;
    const char* handler;
    const char* param_name;  // nullptr: the route has none
    const char* param_value;
  } cases[] = {
      {"GET", "/health", "health", nullptr, nullptr},
      // Literal segments win over a parameter at the same place.
      {"POST", "/api/v1/orders/void", "void", nullptr, nullptr},
      {"GET", "/api/v1/outlets/list", "list", nullptr, nullptr},
      {"GET", "/api/v1/outlets/detail/o-1", "detail", "id", "o-1"},
      {"GET", "/api/v1/orders/123", "get-order", "id", "123"},
      {"POST", "/api/v1/orders/123", "post-order", "id", "123"},
      {"POST", "/api/v1/orders/123/refund", "refund", "id", "123"},
      {"GET", "/api/v1/outlets/o-9/tables/available", "available", "outlet_id", "o-9"},
      // The literal has no route for this method: the parameter branch takes it.
      {"GET", "/api/v1/orders/void", "get-order", "id", "void"},
      // A literal prefix that dead-ends falls back to the parameter branch.
      {"GET", "/api/v1/outlets/list/tables/available", "available", "outlet_id", "list"},
      {"GET", "/api/v1/outlets/detail/tables/available", "available", "outlet_id", "detail"},
      // Parameters are read from the decoded path.
      {"GET", "/api/v1/orders/a%20b", "get-order", "id", "a b"},
      {"GET", "/api/v1/orders/123?expand=items", "get-order", "id", "123"},
  };
  for (const auto& c : cases) {
    const http::Response response = Send(c.method, c.target);
    EXPECT_EQ(response.status, 200) << c.method << " " << c.target;
    EXPECT_EQ(response.body, c.handler) << c.method << " " << c.target;
    if (c.param_name != nullptr) {
      EXPECT_EQ(last_.Param(c.param_name), c.param_value) << c.method << " " << c.target;
      // The count catches leftovers from an abandoned branch. For
      // "/outlets/detail/tables/available" the literal branch could take "tables" as id before it
      // dead-ends; in the end just outlet_id = "detail" may remain.
      EXPECT_EQ(last_.path_params.size(), 1u) << c.method << " " << c.target;
    } else {
      EXPECT_TRUE(last_.path_params.empty()) << c.method << " " << c.target;
    }
  }
}

// The redirect goes to the same path with its last slash removed or added, whichever form has a
// route. GET gets 301, the other methods 307, which tells a client to repeat the same method and
// body. The query is copied as sent.
TEST_F(RouterMatching, TrailingSlashIsRedirectedKeepingTheQuery) {
  const struct {
    const char* method;
    const char* target;
    int status;
    const char* location;
  } cases[] = {
      {"GET", "/api/v1/outlets/list/", 301, "/api/v1/outlets/list"},
      {"GET", "/api/v1/outlets/list/?page=2&limit=5", 301, "/api/v1/outlets/list?page=2&limit=5"},
      {"GET", "/api/v1/orders/123/", 301, "/api/v1/orders/123"},
      {"POST", "/api/v1/orders/void/", 307, "/api/v1/orders/void"},
      {"POST", "/api/v1/orders/123/refund/?x=1", 307, "/api/v1/orders/123/refund?x=1"},
      {"GET", "/health/", 301, "/health"},
      // The route has the slash, the request has not.
      {"GET", "/api/v1/things", 301, "/api/v1/things/"},
      {"GET", "/api/v1/things?q=a%20b", 301, "/api/v1/things/?q=a%20b"},
      // The Location keeps the path as sent: encoded bytes never become
      // header lines, spaces or a query.
      {"GET", "/api/v1/orders/x%0D%0ASet-Cookie:%20a=b/", 301,
       "/api/v1/orders/x%0D%0ASet-Cookie:%20a=b"},
      {"GET", "/api/v1/orders/a%20b/", 301, "/api/v1/orders/a%20b"},
      {"GET", "/api/v1/orders/%3Fq/", 301, "/api/v1/orders/%3Fq"},
  };
  for (const auto& c : cases) {
    const http::Response response = Send(c.method, c.target);
    EXPECT_EQ(response.status, c.status) << c.method << " " << c.target;
    // Compared with the raw target, not the decoded path: "%0D%0A" must stay encoded, as decoded
    // it would be a line break inside the header, and a decoded "%3F" would start a query.
    EXPECT_EQ(response.headers.Get("Location"), c.location) << c.method << " " << c.target;
  }
}

TEST(RouterRedirect, StatusDependsOnTheMethod) {
  const struct {
    const char* method;
    int status;
  } cases[] = {{"GET", 301}, {"POST", 307}, {"PUT", 307}, {"DELETE", 307}};
  for (const auto& c : cases) {
    // A new router for each method, so the path has a route for that method alone.
    router::Router router;
    router.Handle(c.method, "/api/v1/users/:id", {}, Named("user"));
    http::Request request = MakeRequest(c.method, "/api/v1/users/u1/");
    http::Response response;
    router.Dispatch(request, response);
    EXPECT_EQ(response.status, c.status) << c.method;
    EXPECT_EQ(response.headers.Get("Location"), "/api/v1/users/u1") << c.method;
    // An empty body shows that the handler, which would have written "user", did not run.
    EXPECT_EQ(response.body, "") << c.method;
  }
}

// A path known under another method is answered like an unknown one, with 404 and not 405. The
// same holds for the slash redirect: it needs a route for the request's own method on the other
// form of the path, otherwise the answer is 404.
TEST_F(RouterMatching, NoRouteIsAnswered404) {
  const struct {
    const char* method;
    const char* target;
  } cases[] = {
      {"GET", "/nope"},
      {"GET", "/"},
      {"GET", "/api/v1"},
      {"GET", "/api/v1/orders"},
      {"DELETE", "/api/v1/orders/123"},  // path known, method not
      {"PUT", "/api/v1/outlets/list"},
      {"GET", "/api/v1/orders/123/refund"},
      {"GET", "/api/v1/outlets/list/extra"},
      {"POST", "/api/v1/orders//refund"},  // a parameter never matches an empty segment
      {"DELETE", "/api/v1/orders/void/"},  // no DELETE route with or without the slash
      {"PUT", "/api/v1/outlets/list/"},
  };
  for (const auto& c : cases) {
    const http::Response response = Send(c.method, c.target);
    EXPECT_EQ(response.status, 404) << c.method << " " << c.target;
    EXPECT_EQ(response.body, "404 page not found") << c.method << " " << c.target;
    EXPECT_EQ(response.headers.Get("Content-Type"), "text/plain") << c.method << " " << c.target;
    // Guards against a redirect to a path that would itself end in 404.
    EXPECT_FALSE(response.headers.Has("Location")) << c.method << " " << c.target;
  }
}

// Steps added with Use wrap the whole dispatch, not just matched routes, so they also see
// redirects and 404 answers.
TEST(RouterGlobalSteps, RunForMatchedRedirectedAndUnmatchedRequests) {
  std::vector<std::string> trace;
  router::Router router;
  router.Use([&](http::Request&, http::Response& response, const http::Next& next) {
    trace.push_back("first");
    // Set before next(), so the value is already in place when the 404 answer is written; the end
    // of this test relies on that.
    response.headers.Set("Content-Type", "application/json");
    // next() returns once the rest of the chain is done, which is why "first-after" comes last in
    // each expected trace.
    next();
    trace.push_back("first-after");
  });
  router.Use([&](http::Request&, http::Response&, const http::Next& next) {
    trace.push_back("second");
    next();
  });
  // Sets no status; the "/x" row still expects 200.
  router.Handle("GET", "/x", {},
                [&](http::Request&, http::Response&) { trace.push_back("handler"); });

  const struct {
    const char* target;
    int status;
    std::vector<std::string> trace;
  } cases[] = {
      {"/x", 200, {"first", "second", "handler", "first-after"}},
      {"/x/", 301, {"first", "second", "first-after"}},
      {"/missing", 404, {"first", "second", "first-after"}},
  };
  for (const auto& c : cases) {
    // The steps append to one shared vector, so it is emptied before each case.
    trace.clear();
    http::Request request = MakeRequest("GET", c.target);
    http::Response response;
    router.Dispatch(request, response);
    EXPECT_EQ(response.status, c.status) << c.target;
    EXPECT_EQ(trace, c.trace) << c.target;
  }

  // The 404 answer replaces the content type a global step set.
  http::Request request = MakeRequest("GET", "/missing");
  http::Response response;
  router.Dispatch(request, response);
  EXPECT_EQ(response.headers.Get("Content-Type"), "text/plain");
}

// Makes a guard that notes its name and passes on. It keeps a reference to the trace, which must
// outlive the router, but its own copy of the name.
http::Middleware Recording(std::vector<std::string>& trace, std::string name) {
  return [&trace, name](http::Request&, http::Response&, const http::Next& next) {
    trace.push_back(name);
    next();
  };
}

TEST(RouterGuards, RunOuterGroupFirstThenInnerThenHandler) {
  std::vector<std::string> trace;
  router::Router router;
  router.Use(Recording(trace, "global"));
  const router::RouteGroup api = router.Group("/api/v1", {Recording(trace, "auth")});
  const router::RouteGroup users = api.Group("/users");
  // An empty prefix adds guards without adding to the path: routes on managed and on users both
  // live under "/api/v1/users", yet only the first pass role-a and role-b.
  const router::RouteGroup managed =
      users.Group("", {Recording(trace, "role-a"), Recording(trace, "role-b")});
  managed.GET("/:id", [&](http::Request&, http::Response&) { trace.push_back("get-user"); });
  users.PUT("/:id/password", [&](http::Request&, http::Response&) { trace.push_back("password"); });
  // Made from the router, not from api, so it does not inherit "auth" although its path also
  // begins with "/api/v1". Guards follow the group object a route is registered on, not the path.
  router.Group("/api/v1/auth").POST("/login", [&](http::Request&, http::Response&) {
    trace.push_back("login");
  });

  const struct {
    const char* method;
    const char* target;
    std::vector<std::string> trace;
  } cases[] = {
      {"GET", "/api/v1/users/u1", {"global", "auth", "role-a", "role-b", "get-user"}},
      // The nested group's guards apply only to routes registered on it.
      {"PUT", "/api/v1/users/u1/password", {"global", "auth", "password"}},
      {"POST", "/api/v1/auth/login", {"global", "login"}},
  };
  for (const auto& c : cases) {
    trace.clear();
    http::Request request = MakeRequest(c.method, c.target);
    http::Response response;
    router.Dispatch(request, response);
    EXPECT_EQ(trace, c.trace) << c.method << " " << c.target;
  }
}

// Leaving out next() ends the chain at that guard, and the response it filled is the answer. Steps
// further out still resume after their own next() call.
TEST(RouterGuards, AGuardThatDoesNotCallNextStopsTheChain) {
  std::vector<std::string> trace;
  router::Router router;
  router.Use([&](http::Request&, http::Response&, const http::Next& next) {
    trace.push_back("global");
    next();
    trace.push_back("global-after");
  });
  const http::Middleware deny = [&](http::Request&, http::Response& response, const http::Next&) {
    trace.push_back("deny");
    response.status = 401;
    response.body = "denied";
  };
  // The second guard stands behind deny, so its name in the trace would show that the chain went
  // on.
  const router::RouteGroup guarded =
      router.Group("/api/v1", {deny, Recording(trace, "after-deny")});
  guarded.GET("/secret", [&](http::Request&, http::Response&) { trace.push_back("handler"); });

  http::Request request = MakeRequest("GET", "/api/v1/secret");
  http::Response response;
  router.Dispatch(request, response);
  EXPECT_EQ(response.status, 401);
  EXPECT_EQ(response.body, "denied");
  // "global-after" must be there: the outer step gets control back even when an inner guard stops
  // the request.
  EXPECT_THAT(trace, ElementsAre("global", "deny", "global-after"));
}

TEST(RouterGuards, GuardsSeeThePathParameters) {
  std::string seen;
  router::Router router;
  const http::Middleware peek = [&](http::Request& request, http::Response&,
                                    const http::Next& next) {
    // Matching is finished before guards run, so a guard can already decide on the id in the path.
    seen = request.Param("id");
    next();
  };
  router.Group("/api/v1/users", {peek}).GET("/:id", Named("user"));
  http::Request request = MakeRequest("GET", "/api/v1/users/u-42");
  http::Response response;
  router.Dispatch(request, response);
  EXPECT_EQ(seen, "u-42");
}

// A duplicate route is refused while the table is being built, instead of one handler silently
// hiding the other. The key is method plus path shape, where ":id" and ":order_id" count as the
// same segment.
TEST(RouterRegistration, SameMethodAndPathTwiceThrows) {
  router::Router router;
  router.Handle("GET", "/api/v1/orders/:id", {}, Named("a"));
  router.Handle("POST", "/api/v1/orders/:id", {}, Named("b"));  // another method is fine
  router.Handle("GET", "/api/v1/orders/:id/", {}, Named("c"));  // so is the slash variant
  EXPECT_THROW(router.Handle("GET", "/api/v1/orders/:id", {}, Named("d")), std::logic_error);
  // Parameter names do not make paths different.
  EXPECT_THROW(router.Handle("GET", "/api/v1/orders/:order_id", {}, Named("e")), std::logic_error);
  // The check works on the joined path: "/api/v1" plus "/orders/:id" meets the POST route
  // registered above without a group.
  const router::RouteGroup group = router.Group("/api/v1");
  EXPECT_THROW(group.POST("/orders/:id", Named("f")), std::logic_error);
}

// Covers both extremes: slashes on both sides of a join ("/api/v1/" + "/a/" + "/b") shrink to one,
// and a join with none ("/api/v1" + "c" + "d") gains one.
TEST(RouterGroups, PrefixesJoinWithExactlyOneSlash) {
  router::Router router;
  router.Group("/api/v1/").Group("/a/").GET("/b", Named("ab"));
  router.Group("/api/v1").Group("c").GET("d", Named("cd"));
  const struct {
    const char* target;
    const char* handler;
  } cases[] = {{"/api/v1/a/b", "ab"}, {"/api/v1/c/d", "cd"}};
  for (const auto& c : cases) {
    http::Request request = MakeRequest("GET", c.target);
    http::Response response;
    router.Dispatch(request, response);
    EXPECT_EQ(response.status, 200) << c.target;
    EXPECT_EQ(response.body, c.handler) << c.target;
  }
}

}  // namespace
