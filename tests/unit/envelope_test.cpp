// The answer records: the envelope, the smaller error/success records, the
// code-to-status table, HandleResponse and the message envelope of the file endpoints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/constants/error_codes.h"
#include "internal/contract/response.h"
#include "internal/handler/reply.h"
#include "internal/http/http_types.h"
#include "internal/http/json_body.h"
#include "internal/transformer/transformer.h"

namespace {

using contract::Json;

// Returns the keys in the order the object iterates them, so the ElementsAre checks below test key
// order as well as key presence. An object that sorted its keys would yield data, errors, success
// and fail.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// The whole text is compared, so a success with nothing to carry must still write "data" and
// "errors" as null; leaving either key out would fail here.
TEST(Envelope, SuccessWithoutDataWritesAllThreeKeysAsNull) {
  EXPECT_EQ(contract::Response::Success().ToJson().dump(),
            R"({"success":true,"data":null,"errors":null})");
}

TEST(Envelope, SuccessCarriesItsData) {
  // The JSON library reads a braced list of pairs that start with a string as an object, so this
  // is {"id":7,"name":"x"} and not an array of arrays.
  const contract::Response response = contract::Response::Success(Json{{"id", 7}, {"name", "x"}});
  EXPECT_TRUE(response.GetSuccess());
  EXPECT_FALSE(response.HasErrors());
  EXPECT_EQ(response.ToJson().dump(),
            R"({"success":true,"data":{"id":7,"name":"x"},"errors":null})");
}

TEST(Envelope, FailedEnvelopeHasNullDataAndOrderedErrorKeys) {
  // The arguments are code, entity and cause, in that order. All three are plain strings, so
  // swapping two of them would still compile; the joined text and the JSON keys checked below
  // would expose it.
  const contract::Response response = contract::BuildErrorResponse(
      {contract::NewResponseError("900", "organization_service", "record not found")});
  EXPECT_FALSE(response.GetSuccess());
  EXPECT_TRUE(response.HasErrors());
  // ASSERT ends the test when the count is wrong, which keeps the [0] below from indexing an empty
  // list.
  ASSERT_EQ(response.GetErrors().size(), 1u);
  // Error() joins the three parts with ": " in the order code, entity, cause, the same order the
  // JSON keys have.
  EXPECT_EQ(response.GetErrors()[0].Error(), "900: organization_service: record not found");

  // Being const, this copy can be indexed without inserting a missing key, so a lookup below
  // cannot quietly add a null that ToJson() did not write.
  const Json json = response.ToJson();
  EXPECT_THAT(Keys(json), testing::ElementsAre("success", "data", "errors"));
  EXPECT_EQ(json["success"], false);
  EXPECT_TRUE(json["data"].is_null());
  ASSERT_TRUE(json["errors"].is_array());
  ASSERT_EQ(json["errors"].size(), 1u);
  EXPECT_THAT(Keys(json["errors"][0]), testing::ElementsAre("code", "entity", "cause"));
  EXPECT_EQ(json["errors"][0].dump(),
            R"({"code":"900","entity":"organization_service","cause":"record not found"})");
}

TEST(Envelope, ResponseErrorAccessors) {
  const contract::ResponseError error = contract::NewResponseError("310", "request", "Invalid ID");
  EXPECT_EQ(error.GetCode(), "310");
  EXPECT_EQ(error.GetEntity(), "request");
  EXPECT_EQ(error.GetCause(), "Invalid ID");
}

// "details" is left out when it is empty, while a code that was never set is still written as 0.
// The two halves of the test differ in exactly these fields: 401 with details, then 0 without.
TEST(ErrorResponseRecord, KeysInOrderAndDetailsOnlyWhenNotEmpty) {
  contract::ErrorResponse with_details;
  with_details.error = "auth_error";
  with_details.message = "Invalid token";
  with_details.details = Json{{"entity", "auth_handler"}};
  with_details.code = 401;
  EXPECT_EQ(
      with_details.ToJson().dump(),
      R"({"error":"auth_error","message":"Invalid token","details":{"entity":"auth_handler"},"code":401})");

  contract::ErrorResponse without_details;
  without_details.error = "validation_error";
  without_details.message = "bad";
  EXPECT_EQ(without_details.ToJson().dump(),
            R"({"error":"validation_error","message":"bad","code":0})");
}

// The record keeps "no data" apart from "data that is null": the first drops the key, the second
// writes it. Merging the two states would change the answer of a caller that sets null on purpose.
TEST(SuccessResponseRecord, DataOnlyWhenPresent) {
  contract::SuccessResponse absent;
  absent.message = "done";
  EXPECT_EQ(absent.ToJson().dump(), R"({"message":"done"})");

  contract::SuccessResponse present;
  present.message = "done";
  present.data = Json{{"id", 1}};
  EXPECT_EQ(present.ToJson().dump(), R"({"message":"done","data":{"id":1}})");

  // A present null is still written.
  contract::SuccessResponse null_data;
  null_data.message = "done";
  null_data.data = Json(nullptr);
  EXPECT_EQ(null_data.ToJson().dump(), R"({"message":"done","data":null})");
}

// The status is looked up from the code, not parsed out of it. "404" happens to map to 404, but
// "400" is no known code and gives 500, as do the words and the empty string. The four codes
// answered with 400 are 303, 304, 305 and 310.
TEST(ErrorCodes, StatusOfEachCode) {
  const struct {
    const char* code;
    int status;
  } cases[] = {
      {"303", 400},
      {"310", 400},
      {"304", 400},
      {"305", 400},
      {"404", 404},
      {"900", 500},
      {"invalid_request", 500},
      {"internal_error", 500},
      {"", 500},
      {"400", 500},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(constants::HttpStatusForCode(c.code), c.status) << "code " << c.code;
  }
}

// With several errors the first one decides the status: 404 followed by 303 answers 404, not 400.
// The order in which errors are put into the envelope is therefore visible to clients. An envelope
// without errors answers 200.
TEST(HandleResponse, StatusFollowsTheEnvelope) {
  const struct {
    const char* name;
    contract::Response envelope;
    int status;
  } cases[] = {
      {"success", contract::Response::Success(Json{{"a", 1}}), 200},
      {"missing input",
       contract::BuildErrorResponse({contract::NewResponseError("303", "request", "x")}), 400},
      {"not found", contract::BuildErrorResponse({contract::NewResponseError("404", "unit", "x")}),
       404},
      {"service failure",
       contract::BuildErrorResponse({contract::NewResponseError("900", "s", "x")}), 500},
      {"code word",
       contract::BuildErrorResponse({contract::NewResponseError("invalid_request", "order", "x")}),
       500},
      {"first error decides",
       contract::BuildErrorResponse({contract::NewResponseError("404", "a", "x"),
                                     contract::NewResponseError("303", "b", "y")}),
       404},
  };
  // Request and response are new for each case, so no status or body can carry over. The body must
  // equal the envelope's own dump, which means that choosing the status never alters what is
  // written.
  for (const auto& c : cases) {
    http::Request request;
    http::Response response;
    handler::HandleResponse(response, request, c.envelope, "Test::HandleResponse");
    EXPECT_EQ(response.status, c.status) << c.name;
    EXPECT_EQ(response.body, c.envelope.ToJson().dump()) << c.name;
  }
}

// Here the caller picks the status: a success envelope goes out with 201, where HandleResponse
// would have derived 200 from the same kind of envelope.
TEST(WriteResponse, UsesTheGivenStatus) {
  http::Request request;
  http::Response response;
  handler::WriteResponse(response, request, contract::Response::Success(), 201,
                         "Test::WriteResponse");
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, R"({"success":true,"data":null,"errors":null})");
}

// The bytes FF and FE can never occur in UTF-8, and the JSON library's default dump throws on
// them. WriteJson must instead write U+FFFD (EF BF BD) for each of the two bytes and still answer
// 200.
TEST(WriteJson, InvalidUtf8IsWrittenAsReplacementCharacters) {
  http::Response response;
  // Leftover text shows that WriteJson replaces the body; appending to it would leave "stale" in
  // front of the JSON.
  response.body = "stale";
  http::WriteJson(response, 200, Json{{"bad", std::string("a\xff\xfe")}}, "Test::WriteJson");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "{\"bad\":\"a\xef\xbf\xbd\xef\xbf\xbd\"}");
}

// This envelope has a "message" between "success" and "data" and no "errors" key, so it is not
// interchangeable with contract::Response.
TEST(ResponseTransformer, SuccessBody) {
  const transformer::ResponseTransformer transformer;
  http::Response response;
  transformer.Success(response, 201, "File uploaded", Json{{"url", "http://x/y.png"}});
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body,
            R"({"success":true,"message":"File uploaded","data":{"url":"http://x/y.png"}})");
}

// The error's text goes under "error". With nullopt the key is dropped instead of being written as
// null, unlike the null "errors" of contract::Response, and there is no "data" key in either case.
TEST(ResponseTransformer, ErrorBodyHasErrorKeyOnlyWhenGiven) {
  const transformer::ResponseTransformer transformer;

  http::Response with_error;
  transformer.Error(with_error, 400, "Upload failed", util::Error("file too large"));
  EXPECT_EQ(with_error.status, 400);
  EXPECT_EQ(with_error.body,
            R"({"success":false,"message":"Upload failed","error":"file too large"})");

  http::Response without_error;
  transformer.Error(without_error, 404, "File not found", std::nullopt);
  EXPECT_EQ(without_error.status, 404);
  EXPECT_EQ(without_error.body, R"({"success":false,"message":"File not found"})");
}

}  // namespace
