// The file endpoints (/files) against the real server, PostgreSQL and the S3
// server (s3rver, which checks every signature): uploads read back from their
// public URLs, the storage names (a repeated name, names raced for, a hostile
// name), the 10 MiB bound, the form and field rules, reads, updates and lists
// within the caller's organization, and a store that refuses, is down or hangs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;

// UploadForm writes this text between the parts and FormType announces it in the header, so both
// must use the same value. The "broken form" case in FormAndFieldRules spells it out by hand and
// has to be changed along with it.
constexpr const char* kBoundary = "pos-test-boundary-5f1c";
constexpr std::size_t kTenMiB = 10 * 1024 * 1024;

// Name and value go into the form as they are, without escaping, so a quote in the name or a line
// break followed by the boundary in the value would change the form itself.
struct FormField {
  std::string name;
  std::string value;
};

// An upload form: the file part (unless filename is nullopt) and the fields.
std::string UploadForm(const std::optional<std::string>& filename, const std::string& content,
                       const std::vector<FormField>& fields,
                       const std::optional<std::string>& content_type = "image/jpeg") {
  // Each part opens with "--" and the boundary. The line break that ends a part belongs to the
  // next delimiter, not to the part's content.
  std::string body;
  for (const FormField& field : fields) {
    body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" +
            field.name + "\"\r\n\r\n" + field.value + "\r\n";
  }
  // nullopt leaves the file part out altogether, which is how the "no file part" case is built. An
  // empty string would still send a part, with an empty file name.
  if (filename.has_value()) {
    // The file name is not escaped or checked here, so tabs, backslashes and bytes that are not
    // UTF-8 reach the server exactly as a test wrote them.
    body += std::string("--") + kBoundary +
            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + *filename + "\"\r\n";
    if (content_type.has_value()) body += "Content-Type: " + *content_type + "\r\n";
    // The first line break, after the header lines, makes the blank line that ends them. From
    // there the content is sent raw, and the closing line break is not counted in the file's size.
    body += "\r\n" + content + "\r\n";
  }
  return body + "--" + kBoundary + "--\r\n";
}

std::string FormType() {
  return std::string("Content-Type: multipart/form-data; boundary=") + kBoundary;
}

HttpAnswer UploadTo(const testsupport::HttpClient& client, const std::string& token,
                    const std::string& body) {
  return client.Send("POST", "/api/v1/files/upload", body,
                     testsupport::Bearer(token, {FormType()}));
}

// ordered_json keeps its keys in insertion order and compares them in that order, so a test that
// compares with this value also checks the order success, message, error.
ordered_json Failure(const std::string& message, const std::string& error) {
  return {{"success", false}, {"message", message}, {"error", error}};
}

// Fixture for tests against the shared server that ApiTest provides. The tests count on admin_
// belonging to a new organization in each test: stored names carry the organization's id, so
// "logo.png" is free at the start, and a row count of 0 means that this test stored nothing.
class FilesTest : public testsupport::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // A skip or a fatal failure inside ApiTest::SetUp returns from that function only. Without
    // this check the sign-in below would go on with a database or server that was not set up.
    if (IsSkipped() || HasFatalFailure()) return;
    admin_ = testsupport::SignInWithCategory(*db_, server_->Client(), "admin");
  }

  static HttpAnswer Upload(const testsupport::CatalogueCaller& caller, const std::string& body) {
    return UploadTo(server_->Client(), caller.token, body);
  }
  HttpAnswer Upload(const std::string& body) const { return Upload(admin_, body); }
  // Uploads an image; the answer must be 201. Answers the record.
  ordered_json Uploaded(const std::string& filename, const std::string& content,
                        const std::vector<FormField>& fields = {{"file_type", "image"}}) const {
    // This function returns a value, so ASSERT_EQ cannot be used in it. A wrong status is recorded
    // as a failure and an empty object is returned instead of a record.
    const HttpAnswer answer = Upload(UploadForm(filename, content, fields));
    EXPECT_EQ(answer.status, 201) << answer.body;
    return answer.status == 201 ? answer.Json()["data"] : ordered_json::object();
  }
  static HttpAnswer Call(const testsupport::CatalogueCaller& caller, const std::string& method,
                         const std::string& path, const std::string& body = {}) {
    // The path is appended to "/api/v1/files", so it starts with a slash. The request goes to the
    // shared server, not to one that a test started for itself.
    return Send(method, "/api/v1/files" + path, body, testsupport::Bearer(caller.token));
  }

  // The object behind a public URL, read without credentials.
  static HttpAnswer Object(const std::string& url) { return testsupport::HttpClient(url).Get(""); }
  std::int64_t RowsNamed(const std::string& file_name) const {
    const util::Result<std::int64_t> count = db::QueryCount(
        *db_, "SELECT COUNT(*) AS count FROM files WHERE file_name = $1", {db::P(file_name)});
    EXPECT_TRUE(count.ok());
    // -1 stands for a failed query. It equals no count a test expects, so a database error cannot
    // pass for "no rows".
    return count.ok() ? *count : -1;
  }
  std::int64_t RowsOf(const util::Uuid& organization_id) const {
    const util::Result<std::int64_t> count =
        db::QueryCount(*db_, "SELECT COUNT(*) AS count FROM files WHERE organization_id = $1",
                       {db::P(organization_id)});
    EXPECT_TRUE(count.ok());
    return count.ok() ? *count : -1;
  }
  // The start of a stored name. "my photo.jpg" from organization X is stored as
  // "/public/X_myphoto.jpg"; the leading slash is part of the name.
  std::string Prefix(const testsupport::CatalogueCaller& caller) const {
    return "/public/" + caller.tenant.organization_id.ToString() + "_";
  }

  testsupport::CatalogueCaller admin_;
};

// The content holds a line break followed by "--", which looks like the start of a delimiter. The
// file comes back whole only if the server compares the full boundary before it ends the part.
TEST_F(FilesTest, UploadStoresTheObjectAndItsRecord) {
  const HttpAnswer answer = Upload(
      UploadForm("my photo.jpg", "JPEG bytes\r\n--not the boundary", {{"file_type", "image"}}));
  ASSERT_EQ(answer.status, 201) << answer.body;
  const ordered_json body = answer.Json();
  EXPECT_EQ(body["success"], true);
  EXPECT_EQ(body["message"], "File uploaded successfully");
  const ordered_json& file = body["data"];
  // The stored name loses the space, while original_name below keeps the name as the client sent
  // it.
  const std::string name = Prefix(admin_) + "myphoto.jpg";
  EXPECT_EQ(file["file_name"], name);
  EXPECT_EQ(file["upload_path"], name);
  EXPECT_EQ(file["original_name"], "my photo.jpg");
  // The URL is the endpoint, a slash, the bucket and the name. No slash goes between bucket and
  // name because the name brings its own.
  EXPECT_EQ(file["file_url"], testsupport::Env("POS_TEST_S3_ENDPOINT") + "/" +
                                  testsupport::Env("POS_TEST_S3_BUCKET") + name);
  // 10 bytes of "JPEG bytes", 2 for the line break and 18 for "--not the boundary" make 30.
  EXPECT_EQ(file["file_size"], 30);
  EXPECT_EQ(file["mime_type"], "image/jpeg");
  EXPECT_EQ(file["file_type"], "image");
  EXPECT_EQ(file["is_public"], true);
  EXPECT_EQ(file["organization_id"], admin_.tenant.organization_id.ToString());
  EXPECT_FALSE(file.contains("metadata"));

  const HttpAnswer object = Object(file["file_url"]);
  EXPECT_EQ(object.status, 200);
  EXPECT_EQ(object.body, "JPEG bytes\r\n--not the boundary");
  EXPECT_EQ(object.Header("content-type"), "image/jpeg");

  // The row as the answer gave it; metadata stays SQL NULL.
  const util::Result<db::Rows> row = db_->Exec(
      "SELECT file_name, file_url, metadata IS NULL AS no_metadata FROM files WHERE id = $1",
      {db::P(file["id"].get<std::string>())});
  // The && stops at a failed query, so the size is read only from a result that exists.
  ASSERT_TRUE(row.ok() && row->size() == 1);
  EXPECT_EQ((*row)[0].Text("file_name"), name);
  EXPECT_EQ((*row)[0].Text("file_url"), file["file_url"]);
  EXPECT_TRUE((*row)[0].Bool("no_metadata"));
}

// The first upload of a name keeps it plain and the next gets "_" and digits: before the extension
// for logo.png, at the end for README, which has none. The objects are read after all four
// uploads, so an overwritten one would show the later content.
TEST_F(FilesTest, RepeatedNameGetsATimeSuffixAndKeepsBothObjects) {
  const ordered_json first = Uploaded("logo.png", "first");
  const ordered_json second = Uploaded("logo.png", "second");
  const ordered_json plain = Uploaded("README", "one");
  const ordered_json again = Uploaded("README", "two");
  EXPECT_EQ(first["file_name"], Prefix(admin_) + "logo.png");
  // regex_match must cover the whole name. The prefix can go into the pattern unescaped, since
  // slashes, hex digits, hyphens and underscores stand for themselves there; the dot of ".png"
  // does need its escape.
  EXPECT_TRUE(std::regex_match(second["file_name"].get<std::string>(),
                               std::regex(Prefix(admin_) + "logo_[0-9]{16,19}\\.png")))
      << second["file_name"];
  EXPECT_TRUE(std::regex_match(again["file_name"].get<std::string>(),
                               std::regex(Prefix(admin_) + "README_[0-9]{16,19}")))
      << again["file_name"];
  EXPECT_EQ(Object(first["file_url"]).body, "first");
  EXPECT_EQ(Object(second["file_url"]).body, "second");
  EXPECT_EQ(Object(plain["file_url"]).body, "one");
  EXPECT_EQ(Object(again["file_url"]).body, "two");
}

// Uploads of one name at the same moment each get a name and an object of
// their own: none overwrites another's content.
TEST_F(FilesTest, UploadsRacingForOneNameEachKeepTheirOwnObject) {
  // Each upload carries its own number as content, so the object behind answer i shows whether
  // another upload has written over it.
  constexpr int kUploads = 6;
  const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(kUploads, [&](int i) {
    return Upload(UploadForm("menu.pdf", "content " + std::to_string(i),
                             {{"file_type", "document"}}, "application/pdf"));
  });
  std::set<std::string> names;
  for (int i = 0; i < kUploads; ++i) {
    ASSERT_EQ(answers[i].status, 201) << answers[i].body;
    const ordered_json file = answers[i].Json()["data"];
    names.insert(file["file_name"].get<std::string>());
    EXPECT_EQ(Object(file["file_url"]).body, "content " + std::to_string(i));
  }
  // Six names in the set mean that no two answers share one. The check after it then shows that
  // one upload got the plain name, so the other five got different ones.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kUploads));
  EXPECT_EQ(names.count(Prefix(admin_) + "menu.pdf"), 1u);
}

// The literal holds one backslash and a real tab. Slashes, the backslash, the ".." pairs, the
// space and the tab are gone from the stored name, while the dot before "jpg" stays. original_name
// still gives back the text unchanged.
TEST_F(FilesTest, HostileNameStaysInItsFolder) {
  const ordered_json file = Uploaded("../../other bucket/..\\evil\t.jpg", "payload");
  const std::string name = Prefix(admin_) + "otherbucketevil.jpg";
  EXPECT_EQ(file["file_name"], name);
  EXPECT_EQ(file["original_name"], "../../other bucket/..\\evil\t.jpg");
  EXPECT_EQ(Object(file["file_url"]).body, "payload");
  EXPECT_EQ(RowsNamed(name), 1);
}

// The bound is inclusive: 10,485,760 bytes are stored and one more is refused. The refused sizes
// take two paths, since a body just past the bound and one 200 KiB past it are turned away at
// different points, yet the client must see the same answer.
TEST_F(FilesTest, SizeBounds) {
  const ordered_json exact = Uploaded("exact.bin", std::string(kTenMiB, 'x'));
  EXPECT_EQ(exact["file_size"], kTenMiB);
  EXPECT_EQ(Object(exact["file_url"]).body.size(), kTenMiB);

  const ordered_json too_large = Failure(
      "Failed to upload file", "failed to upload file: file size exceeds maximum limit of 10MB");
  const HttpAnswer one_more =
      Upload(UploadForm("more.bin", std::string(kTenMiB + 1, 'x'), {{"file_type", "other"}}));
  EXPECT_EQ(one_more.status, 500);
  EXPECT_EQ(one_more.Json(), too_large);
  // A body far past the bound is refused before it is read; the answer is the same.
  const HttpAnswer far = Upload(
      UploadForm("far.bin", std::string(kTenMiB + 200 * 1024, 'x'), {{"file_type", "other"}}));
  EXPECT_EQ(far.status, 500);
  EXPECT_EQ(far.Json(), too_large);

  const HttpAnswer empty = Upload(UploadForm("empty.txt", "", {{"file_type", "document"}}));
  EXPECT_EQ(empty.status, 500);
  EXPECT_EQ(empty.Json(),
            Failure("Failed to upload file", "failed to upload file: file cannot be empty"));
  // A refused upload must leave no row. These names contain nothing that the server would strip,
  // so the prefix plus the name is what a row would have been called.
  EXPECT_EQ(RowsNamed(Prefix(admin_) + "more.bin"), 0);
  EXPECT_EQ(RowsNamed(Prefix(admin_) + "empty.txt"), 0);
}

// A missing or unreadable file part and a missing or empty file_type answer 400. Rules checked
// later, on the file type's value, the content type and the file name, answer 500 with the reason
// after "failed to upload file: ".
TEST_F(FilesTest, FormAndFieldRules) {
  struct Case {
    std::string name;
    std::string body;
    // Headers beyond the token. The "not a form" case leaves this empty so that its body goes out
    // without the multipart type.
    std::vector<std::string> headers;
    long status;
    std::string message;
    std::string error;  // empty: not compared
  };
  const std::vector<std::string> form = {FormType()};
  // The two length cases are one past their limits: 101 characters against 100 and 256 against
  // 255. In "bad\xff.jpg" the escape ends at the dot, which is no hex digit, and the byte 0xff
  // cannot occur in UTF-8 text.
  const std::vector<Case> cases = {
      {"no file part", UploadForm(std::nullopt, "", {{"file_type", "image"}}), form, 400,
       "File is required", "http: no such file"},
      {"not a form", "{}", {}, 400, "File is required", ""},
      {"broken form", "--pos-test-boundary-5f1c\r\nno headers", form, 400, "File is required", ""},
      {"no file type", UploadForm("a.jpg", "x", {}), form, 400, "Validation failed", ""},
      {"empty file type", UploadForm("a.jpg", "x", {{"file_type", ""}}), form, 400,
       "Validation failed", ""},
      {"unknown file type", UploadForm("a.jpg", "x", {{"file_type", "picture"}}), form, 500,
       "Failed to upload file", "failed to upload file: invalid file type: picture"},
      {"content type past its column",
       UploadForm("a.jpg", "x", {{"file_type", "image"}}, std::string(101, 't')), form, 500,
       "Failed to upload file",
       "failed to upload file: file content type must be at most 100 characters"},
      {"file name past its column",
       UploadForm(std::string(256, 'n'), "x", {{"file_type", "image"}}), form, 500,
       "Failed to upload file", "failed to upload file: file name must be at most 255 characters"},
      {"file name that is not UTF-8", UploadForm("bad\xff.jpg", "x", {{"file_type", "image"}}),
       form, 500, "Failed to upload file", "failed to upload file: file name must be UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> headers = testsupport::Bearer(admin_.token, c.headers);
    const HttpAnswer answer = Send("POST", "/api/v1/files/upload", c.body, headers);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    const ordered_json body = answer.Json();
    EXPECT_EQ(body["success"], false);
    EXPECT_EQ(body["message"], c.message);
    if (!c.error.empty()) {
      EXPECT_EQ(body["error"], c.error);
    }
  }
  // One count after the loop covers the whole table, because the organization had no files before
  // it.
  EXPECT_EQ(RowsOf(admin_.tenant.organization_id), 0);
}

TEST_F(FilesTest, ContentTypeAndVisibilityFields) {
  const HttpAnswer untyped =
      Upload(UploadForm("raw.dat", "bytes", {{"file_type", "other"}}, std::nullopt));
  ASSERT_EQ(untyped.status, 201) << untyped.body;
  EXPECT_EQ(untyped.Json()["data"]["mime_type"], "application/octet-stream");

  struct Case {
    std::string flag;
    bool is_public;
  };
  // "false", "F" and "0" hide the file. "no" is not taken as a false value, so the file stays
  // public, just as it does when the field is left out.
  for (const Case& c : std::vector<Case>{
           {"no", true}, {"false", false}, {"F", false}, {"True", true}, {"0", false}}) {
    SCOPED_TRACE(c.flag);
    // The same name is uploaded five times, so the later ones are stored under other names. That
    // does not matter here, as only the flag is compared.
    const ordered_json file =
        Uploaded("flag.txt", "x", {{"file_type", "document"}, {"is_public", c.flag}});
    EXPECT_EQ(file["is_public"], c.is_public);
  }
}

// The steps build on one another: metadata is set first, then the flag, then nothing. Each answer
// is checked for the values that the earlier steps left, which shows that a field absent from the
// PUT body keeps its value.
TEST_F(FilesTest, ReadAndUpdateARecord) {
  const ordered_json file = Uploaded("card.png", "png");
  const std::string path = "/" + file["id"].get<std::string>();

  const HttpAnswer read = Call(admin_, "GET", path);
  ASSERT_EQ(read.status, 200) << read.body;
  EXPECT_EQ(read.Json(),
            (ordered_json{
                {"success", true}, {"message", "File retrieved successfully"}, {"data", file}}));

  const HttpAnswer metadata = Call(admin_, "PUT", path, R"({"metadata": {"alt": "logo"}})");
  ASSERT_EQ(metadata.status, 200) << metadata.body;
  EXPECT_EQ(metadata.Json()["message"], "File updated successfully");
  EXPECT_EQ(metadata.Json()["data"]["metadata"], (ordered_json{{"alt", "logo"}}));
  EXPECT_EQ(metadata.Json()["data"]["is_public"], true);

  const HttpAnswer hidden = Call(admin_, "PUT", path, R"({"is_public": false})");
  ASSERT_EQ(hidden.status, 200) << hidden.body;
  EXPECT_EQ(hidden.Json()["data"]["metadata"], (ordered_json{{"alt", "logo"}}));
  EXPECT_EQ(hidden.Json()["data"]["is_public"], false);

  const HttpAnswer nothing = Call(admin_, "PUT", path, "{}");
  ASSERT_EQ(nothing.status, 200) << nothing.body;
  ordered_json unchanged = nothing.Json()["data"];
  ordered_json before = hidden.Json()["data"];
  // An empty update may still move updated_at, so it is taken out of both copies before they are
  // compared. The GET after that compares the full record, time included, with what the PUT
  // answered.
  unchanged.erase("updated_at");
  before.erase("updated_at");
  EXPECT_EQ(unchanged, before);
  EXPECT_EQ(Call(admin_, "GET", path).Json()["data"], nothing.Json()["data"]);

  struct Case {
    std::string name;
    std::string method;
    std::string path;
    std::string body;
    long status;
    std::string message;
  };
  // The cases about the body use the path of a real file, so that the body is the only thing
  // wrong. The metadata case pads one value to 17,408 characters to get past the bound.
  const std::vector<Case> cases = {
      {"get, not a UUID", "GET", "/not-a-uuid", "", 400, "Invalid file ID"},
      {"update, not a UUID", "PUT", "/not-a-uuid", "{}", 400, "Invalid file ID"},
      {"update, not JSON", "PUT", path, "{", 400, "Invalid request body"},
      {"update, flag of the wrong type", "PUT", path, R"({"is_public": "yes"})", 400,
       "Invalid request body"},
      {"update, metadata past its bound", "PUT", path,
       ordered_json{{"metadata", {{"pad", std::string(17 * 1024, 'p')}}}}.dump(), 400,
       "Validation failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = Call(admin_, c.method, c.path, c.body);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    EXPECT_EQ(answer.Json()["message"], c.message);
  }
}

TEST_F(FilesTest, ListsOfTheOrganizationAndOfTheUploader) {
  const ordered_json a = Uploaded("a.png", "a");
  const ordered_json b = Uploaded("b.png", "b");
  // A second user of the same organization, who has uploaded nothing.
  const testsupport::SeededUser colleague =
      testsupport::SeedUser(*db_, admin_.tenant.organization_id, "manager");
  // The copy keeps the admin's organization and only the token is replaced. Signing in through
  // SignInWithCategory would have put the manager in another organization, where the admin's files
  // are not listed.
  testsupport::CatalogueCaller manager = admin_;
  manager.token = testsupport::Login(server_->Client(), colleague.email, colleague.password);

  const HttpAnswer organization = Call(manager, "GET", "/organization");
  ASSERT_EQ(organization.status, 200) << organization.body;
  const ordered_json list = organization.Json()["data"];
  EXPECT_EQ(organization.Json()["message"], "Files retrieved successfully");
  EXPECT_EQ(list["files"], (ordered_json{b, a}));  // newest first
  EXPECT_EQ(list["total_count"], 2);
  // The request names no page or limit, and the answer reports the number of files as its limit: 2
  // here, and 0 for the empty list below, which still counts as one page.
  EXPECT_EQ(list["limit"], 2);
  EXPECT_EQ(list["page"], 1);
  EXPECT_EQ(list["total_pages"], 1);

  EXPECT_EQ(Call(admin_, "GET", "/user").Json()["data"]["files"], (ordered_json{b, a}));
  EXPECT_EQ(Call(manager, "GET", "/user").Json()["data"],
            (ordered_json{{"files", ordered_json::array()},
                          {"total_count", 0},
                          {"page", 1},
                          {"limit", 0},
                          {"total_pages", 1}}));
}

// Another organization's file answers exactly as an unknown id, is not
// changed, and is in none of the caller's lists.
TEST_F(FilesTest, AnotherOrganizationsFileIsUnknown) {
  const testsupport::CatalogueCaller other =
      testsupport::SignInWithCategory(*db_, server_->Client(), "admin");
  const ordered_json foreign = Uploaded("secret.png", "secret");
  const std::string foreign_id = foreign["id"];
  const std::string unknown_id = util::Uuid::NewV4().ToString();

  // The PUT body would change both the flag and the metadata. The admin's read after the loop
  // compares the record with the one from the upload, so a change made in spite of the 500 would
  // show.
  for (const auto& [method, body] : std::vector<std::pair<std::string, std::string>>{
           {"GET", ""}, {"PUT", R"({"is_public": false, "metadata": {"taken": true}})"}}) {
    SCOPED_TRACE(method);
    const HttpAnswer answer = Call(other, method, "/" + foreign_id, body);
    const HttpAnswer unknown = Call(other, method, "/" + unknown_id, body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.status, unknown.status);
    // The two bodies must match byte for byte. A different text for a file that exists would tell
    // the caller that its id is in use elsewhere.
    EXPECT_EQ(answer.body, unknown.body);
  }
  EXPECT_EQ(
      Call(other, "GET", "/" + foreign_id).Json(),
      Failure("Failed to get file", "failed to get file: failed to get file: record not found"));
  EXPECT_EQ(Call(admin_, "GET", "/" + foreign_id).Json()["data"], foreign);
  EXPECT_EQ(Call(other, "GET", "/organization").Json()["data"]["files"], ordered_json::array());
  EXPECT_EQ(Call(other, "GET", "/user").Json()["data"]["files"], ordered_json::array());
}

// A signed-in user whose role may not use files gets 403, and a request without a token gets 401.
// The forms sent are valid, so the refusal can only come from the guard.
TEST_F(FilesTest, Guards) {
  const testsupport::CatalogueCaller cashier =
      testsupport::SignInWithCategory(*db_, server_->Client(), "cashier");
  EXPECT_EQ(Upload(cashier, UploadForm("a.png", "a", {{"file_type", "image"}})).status, 403);
  EXPECT_EQ(Call(cashier, "GET", "/organization").status, 403);
  EXPECT_EQ(Send("GET", "/api/v1/files/organization").status, 401);
  EXPECT_EQ(Send("POST", "/api/v1/files/upload", UploadForm("a.png", "a", {{"file_type", "image"}}),
                 {FormType()})
                .status,
            401);
}

// A server of its own whose s3 section is changed by replacements.
class StoreFaultTest : public FilesTest {
 protected:
  // Starts a server of the test's own, owned by the caller, whose configuration has each first
  // text replaced by the second. Requests must go through this server's Client(), as Upload,
  // Uploaded and Call still reach the shared one. Both work on the same database, so db_ can seed
  // users and count rows. The default time-out lets a hung store fail an upload after 2 seconds.
  static std::unique_ptr<testsupport::ServerProcess> ServerWith(
      std::vector<std::pair<std::string, std::string>> replacements, int store_timeout_ms = 2000) {
    testsupport::ServerSettings settings;
    settings.replacements = std::move(replacements);
    settings.extra_yaml = "  timeout-in-millisecond: " + std::to_string(store_timeout_ms) + "\n";
    auto server = std::make_unique<testsupport::ServerProcess>(settings);
    server->Start();
    return server;
  }
  // Uploads through server as a fresh admin; the answer must be a failure
  // whose error names the store's fault, with no row left behind.
  void ExpectFailedUpload(const testsupport::ServerProcess& server, const std::string& fault) {
    const testsupport::CatalogueCaller caller =
        testsupport::SignInWithCategory(*db_, server.Client(), "admin");
    const HttpAnswer answer =
        UploadTo(server.Client(), caller.token, UploadForm("a.png", "a", {{"file_type", "image"}}));
    EXPECT_EQ(answer.status, 500) << answer.body;
    const ordered_json body = answer.Json();
    EXPECT_EQ(body["message"], "Failed to upload file");
    // rfind with position 0 can match only at the start, so this tests for a prefix. What follows
    // the fault may vary.
    EXPECT_EQ(body["error"].get<std::string>().rfind(
                  "failed to upload file: failed to upload file to storage: " + fault, 0),
              0u)
        << body["error"];
    EXPECT_EQ(RowsOf(caller.tenant.organization_id), 0);
  }
};

// Only the server's secret is changed. The store works out a different signature from its own and
// answers 403, which must be reported as a refusal and not as a store that cannot be reached.
TEST_F(StoreFaultTest, WrongSecretFails) {
  const auto server =
      ServerWith({{"access_key_secret: 'S3RVER'", "access_key_secret: 'not-the-secret'"}});
  ExpectFailedUpload(*server, "object store refused the file: status 403 SignatureDoesNotMatch");
}

TEST_F(StoreFaultTest, StoreThatIsDownFails) {
  const std::string endpoint = testsupport::Env("POS_TEST_S3_ENDPOINT");
  // FreePort gives a port where nothing should be listening, so the connection fails. The text to
  // replace includes the quotes, as they stand in the generated configuration.
  const auto server = ServerWith(
      {{"endpoint: '" + endpoint + "'",
        "endpoint: 'http://127.0.0.1:" + std::to_string(testsupport::FreePort()) + "'"}});
  ExpectFailedUpload(*server, "object store unavailable");
}

// A store that takes connections and never answers.
class HungStore {
 public:
  // The address has port 0, so the kernel picks a free one, and getsockname reads back which. Once
  // listen succeeds the kernel completes connections by itself, so a client can connect and send
  // before Accept is called.
  HungStore() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The || chain runs in order and stops at the first failure: the socket must be bound before
    // it listens, and the port is read last.
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen");
    }
    port_ = ntohs(address.sin_port);
  }
  ~HungStore() {
    for (const int connection : connections_) close(connection);
    close(listener_);
  }
  std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Waits for the next connection (false after 20 s) and keeps it open.
  bool Accept() {
    pollfd ready{listener_, POLLIN, 0};
    // poll returns 0 at the time-out and -1 on an error. Both count as no connection, and accept,
    // which would block, is not reached.
    if (poll(&ready, 1, 20000) != 1) return false;
    connections_.push_back(accept(listener_, nullptr, nullptr));
    return connections_.back() >= 0;
  }
  // True when the client has closed the index-th connection accepted: what
  // it sent is read and then the end of the stream.
  bool ClosedByClient(std::size_t index) const {
    char buffer[4096];
    while (true) {
      // MSG_DONTWAIT makes this a look at the present moment: -1 means nothing more has arrived
      // yet, or an error, and the answer is false. Received bytes are thrown away until recv
      // returns 0, the end of the stream.
      const ssize_t read = recv(connections_.at(index), buffer, sizeof(buffer), MSG_DONTWAIT);
      if (read == 0) return true;
      if (read < 0) return false;
    }
  }

 private:
  int listener_ = -1;
  unsigned short port_ = 0;
  // Accepted sockets in the order they came, so index 0 is the first upload to reach the store.
  // They stay open until the destructor, because closing one would end the client's wait early.
  std::vector<int> connections_;
};

// The upload waits on the worker pool, the server answers other requests
// meanwhile (on its one loop), and the upload fails at its time-out.
TEST_F(StoreFaultTest, HungStoreStallsNoOtherRequest) {
  HungStore store;
  const std::string endpoint = testsupport::Env("POS_TEST_S3_ENDPOINT");
  const auto server =
      ServerWith({{"endpoint: '" + endpoint + "'", "endpoint: '" + store.Endpoint() + "'"},
                  {"server:\n", "server:\n  threads: 1\n"}});
  const testsupport::CatalogueCaller caller =
      testsupport::SignInWithCategory(*db_, server->Client(), "admin");

  // The upload runs on its own thread, as it blocks until the store's time-out. If an assertion
  // leaves the test early, the future's destructor waits for the upload; server and store are
  // declared before it and so are still there.
  std::future<HttpAnswer> upload = std::async(std::launch::async, [&] {
    return UploadTo(server->Client(), caller.token,
                    UploadForm("a.png", "a", {{"file_type", "image"}}));
  });
  // Once the store has the connection, the upload is known to be in progress. Without this wait
  // the requests below could be answered before it began and would prove nothing.
  ASSERT_TRUE(store.Accept()) << "the upload never reached the store";
  EXPECT_EQ(server->Client().Get("/health").status, 200);
  EXPECT_EQ(
      server->Client().Get("/api/v1/files/organization", testsupport::Bearer(caller.token)).status,
      200);
  const HttpAnswer answer = upload.get();
  EXPECT_EQ(answer.status, 500) << answer.body;
  // A time-out is reported with the same words as a store that is down.
  EXPECT_NE(answer.Json()["error"].get<std::string>().find("object store unavailable"),
            std::string::npos)
      << answer.body;
  EXPECT_EQ(RowsOf(caller.tenant.organization_id), 0);
}

// More uploads hang at the store than the server has cores: sign-ins, whose
// password hashing runs on a pool of one thread per core, still go through
// (the store's calls run on threads of their own). The store's time-out is
// past the 10 s a hash waits for a thread.
TEST_F(StoreFaultTest, HungStoreHoldsNoPasswordHashing) {
  HungStore store;
  const std::string endpoint = testsupport::Env("POS_TEST_S3_ENDPOINT");
  const auto server =
      ServerWith({{"endpoint: '" + endpoint + "'", "endpoint: '" + store.Endpoint() + "'"}}, 15000);
  const testsupport::CatalogueCaller caller =
      testsupport::SignInWithCategory(*db_, server->Client(), "admin");
  const testsupport::SeededUser manager =
      testsupport::SeedUser(*db_, caller.tenant.organization_id, "manager");
  // hardware_concurrency may return 0 when the number is unknown, hence the max. With 8 cores 9
  // uploads hang, one more than a pool of one thread per core could hold.
  const int uploads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) + 1;
  std::vector<std::future<HttpAnswer>> hanging;
  for (int i = 0; i < uploads; ++i) {
    hanging.push_back(std::async(std::launch::async, [&] {
      return UploadTo(server->Client(), caller.token,
                      UploadForm("a.png", "a", {{"file_type", "image"}}));
    }));
  }
  // The sign-in must not start before the uploads hang. From 32 cores up, only the first 32
  // connections are waited for.
  for (int i = 0; i < std::min(uploads, 32); ++i) ASSERT_TRUE(store.Accept()) << i;

  // This has to succeed while the uploads still wait for the store. Had they taken the hashing
  // threads, the hash would give up after 10 s, before the store's 15 s time-out freed one.
  const HttpAnswer sign_in = server->Client().Send(
      "POST", "/api/v1/auth/login",
      ordered_json{{"email", manager.email}, {"password", manager.password}}.dump());
  EXPECT_EQ(sign_in.status, 200) << sign_in.body;
  for (std::future<HttpAnswer>& upload : hanging) EXPECT_EQ(upload.get().status, 500);
  EXPECT_EQ(RowsOf(caller.tenant.organization_id), 0);
}

// With room for the bodies of one upload, a second waits before its body is
// read: it reaches the store only once the first has given up its body.
TEST_F(StoreFaultTest, UploadsPastTheMemoryBoundWaitTheirTurn) {
  HungStore store;
  const std::string endpoint = testsupport::Env("POS_TEST_S3_ENDPOINT");
  const auto server =
      ServerWith({{"endpoint: '" + endpoint + "'", "endpoint: '" + store.Endpoint() + "'"},
                  {"server:\n", "server:\n  upload-memory-in-mib: 1\n"}});
  const testsupport::CatalogueCaller caller =
      testsupport::SignInWithCategory(*db_, server->Client(), "admin");
  const std::string form = UploadForm("a.png", "a", {{"file_type", "image"}});
  // A chunked body reserves the route's whole limit, more than the bound.
  std::future<HttpAnswer> first = std::async(std::launch::async, [&] {
    return server->Client().Send(
        "POST", "/api/v1/files/upload", form,
        testsupport::Bearer(caller.token, {FormType(), "Transfer-Encoding: chunked"}));
  });
  ASSERT_TRUE(store.Accept()) << "the first upload never reached the store";
  std::future<HttpAnswer> second = std::async(
      std::launch::async, [&] { return UploadTo(server->Client(), caller.token, form); });
  ASSERT_TRUE(store.Accept()) << "the second upload never reached the store";
  // ClosedByClient does not wait, so true means that the server had already dropped the first
  // connection when the second arrived. Had both uploads been let in together, the first would
  // still be open here.
  EXPECT_TRUE(store.ClosedByClient(0));
  EXPECT_EQ(first.get().status, 500);
  EXPECT_EQ(second.get().status, 500);
  EXPECT_EQ(RowsOf(caller.tenant.organization_id), 0);
}

// An upload that finds no room within the read time-out (15 s) is refused
// before its body is read, and the upload holding the room is unharmed.
TEST_F(StoreFaultTest, UploadFindingNoRoomInTimeIsRefused) {
  HungStore store;
  const std::string endpoint = testsupport::Env("POS_TEST_S3_ENDPOINT");
  // The store's time-out of 25 s is longer than the 15 s an upload waits for room. With the
  // default 2 s the first upload would fail early and free its room, and the second would get in
  // instead of being refused.
  const auto server =
      ServerWith({{"endpoint: '" + endpoint + "'", "endpoint: '" + store.Endpoint() + "'"},
                  {"server:\n", "server:\n  upload-memory-in-mib: 1\n"}},
                 25000);
  const testsupport::CatalogueCaller caller =
      testsupport::SignInWithCategory(*db_, server->Client(), "admin");
  const std::string form = UploadForm("a.png", "a", {{"file_type", "image"}});
  std::future<HttpAnswer> holding = std::async(std::launch::async, [&] {
    return server->Client().Send(
        "POST", "/api/v1/files/upload", form,
        testsupport::Bearer(caller.token, {FormType(), "Transfer-Encoding: chunked"}));
  });
  ASSERT_TRUE(store.Accept()) << "the first upload never reached the store";
  // Sent from the test's own thread, so this call returns after the wait for room is over, while
  // the first upload is still hanging at the store.
  const HttpAnswer refused = UploadTo(server->Client(), caller.token, form);
  EXPECT_EQ(refused.status, 503) << refused.body;
  EXPECT_EQ(refused.Json(), testsupport::ErrorEnvelope(
                                "503", "request", "too many uploads at once: try again later"));
  // The holder ends with the 500 of its own store time-out, some 10 s after the other was refused.
  // A different status would mean that the refusal had disturbed it.
  EXPECT_EQ(holding.get().status, 500);
}

}  // namespace
