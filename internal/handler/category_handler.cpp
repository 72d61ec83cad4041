/*
 * Serves the category endpoints by decoding and checking the input, then handing it to the
 * category service with the caller's identity or organization. Each handler stops at the first
 * step that fails, and that step's answer is the only one written. What the service returns,
 * success or failure, goes through one shared helper that writes it out. No state is kept between
 * requests.
 */
#include "internal/handler/category_handler.h"

#include "internal/constants/error_codes.h"
#include "internal/util/http_util.h"
#include "internal/util/paging.h"
#include "internal/util/query_util.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid category ID";

}  // namespace

// Hands the service the whole caller, where the other operations pass only the organization.
void CategoryHandler::CreateCategory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CategoryHandler::CreateCategory";
  util::Result<contract::CreateCategoryRequest> body =
      contract::CreateCategoryRequest::FromJson(request.body);
  if (!body.ok()) {
    // The decoder's own text is both the answer and the logged detail. UpdateCategory instead
    // answers with a fixed text and passes the decoder's text for the log.
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput, body.error().message,
                              kMethod, "request binding failed", body.error().message);
  }
  // A check that tests true has passed; its code and message may be read only when it tests false.
  if (const validator::Check check = validator_->ValidateCreateCategoryRequest(*body); !check) {
    return util::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  // The failure text is passed on every call, but it describes only the failing case; the
  // service's result decides which case applies.
  util::HandleServiceResponse(response, request,
                              service_->CreateCategory(request.context.caller(), *body), kMethod,
                              "Failed to create category from service");
}

void CategoryHandler::ListCategories(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CategoryHandler::ListCategories";
  const util::PageQuery page = util::ReadPageQuery(request);
  contract::ListCategoriesRequest list;
  // The query's organization_id is accepted but never widens the list.
  list.organization_id = request.context.caller().organization_id;
  list.page = page.page;
  list.limit = page.limit;
  list.search = util::NonEmptyQuery(request, "search");
  list.business_type = util::NonEmptyQuery(request, "business_type");
  // Runs on the page, limit and filters together, after all of them have been read from the query.
  if (const validator::Check check = validator_->ValidateListCategoriesRequest(list); !check) {
    return util::RefuseAndLog(response, request, check->code, check->message, kMethod,
                              "request validation failed", check->message);
  }
  util::HandleServiceResponse(response, request, service_->ListCategories(list), kMethod,
                              "Failed to list categories from service");
}

void CategoryHandler::GetCategory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CategoryHandler::GetCategory";
  // On a bad id the helper has already answered with kInvalidID, so the handler only returns.
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  const appcontext::Caller& caller = request.context.caller();
  // The id travels with the caller's organization, since an id alone does not say whose category
  // it is.
  util::HandleServiceResponse(response, request,
                              service_->GetCategoryByID(caller.organization_id, *id), kMethod,
                              "Failed to get category from service");
}

// The path is read before the body, so a request with both a bad id and a bad body is refused for
// the id.
void CategoryHandler::UpdateCategory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CategoryHandler::UpdateCategory";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  util::Result<contract::UpdateCategoryRequest> body =
      contract::UpdateCategoryRequest::FromJson(request.body);
  if (!body.ok()) {
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput,
                              "Invalid request body", kMethod, "request binding failed",
                              body.error().message);
  }
  if (const validator::Check check = validator_->ValidateUpdateCategoryRequest(*body); !check) {
    return util::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  // The organization comes from the request's caller and is passed apart from the body, so the
  // body does not choose it.
  const appcontext::Caller& caller = request.context.caller();
  util::HandleServiceResponse(response, request,
                              service_->UpdateCategory(caller.organization_id, *id, *body), kMethod,
                              "Failed to update category from service");
}

// Needs only the path id; a body, if sent, is not read.
void CategoryHandler::DeleteCategory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CategoryHandler::DeleteCategory";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  const appcontext::Caller& caller = request.context.caller();
  util::HandleServiceResponse(response, request,
                              service_->DeleteCategory(caller.organization_id, *id), kMethod,
                              "Failed to delete category from service");
}

}  // namespace handler
