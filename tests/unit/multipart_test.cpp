// The upload form reader: well-formed forms give their parts as views into
// the body; malformed ones fail with an error, never a throw or a read past
// the body, also for randomly damaged bodies.
#include "internal/http/multipart.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// In the body the boundary appears with two dashes in front, as "--XyZ", and with two more behind
// it at the end of the form.
constexpr const char* kType = "multipart/form-data; boundary=XyZ";

// The line break added after a part belongs to the boundary that follows, not to the part's
// content. A part ending in "image" must therefore be read back as "image", without the break.
std::string Form(const std::vector<std::string>& parts) {
  std::string body;
  for (const std::string& part : parts) body += "--XyZ\r\n" + part + "\r\n";
  return body + "--XyZ--\r\n";
}

// The content holds a line break of its own, so a reader that ended a part at the first line break
// would return only "JPEG".
const std::string kFilePart =
    "Content-Disposition: form-data; name=\"file\"; filename=\"my photo.jpg\"\r\n"
    "Content-Type: image/jpeg\r\n\r\nJPEG\r\nbytes";
const std::string kTypePart = "Content-Disposition: form-data; name=\"file_type\"\r\n\r\nimage";

TEST(MultipartForm, ReadsFilePartAndFields) {
  // Kept in a named variable because the parts are views into it: the body has to outlive the
  // form.
  const std::string body = Form({kTypePart, kFilePart});
  const util::Result<http::MultipartForm> form = http::ParseMultipartForm(kType, body);
  ASSERT_TRUE(form.ok()) << form.error().message;
  ASSERT_EQ(form->parts.size(), 2u);
  // The file is the second part here, so Find has to go by name and not by position.
  const http::FormPart* file = form->Find("file");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->filename, "my photo.jpg");
  EXPECT_EQ(file->content_type, "image/jpeg");
  EXPECT_EQ(file->content, "JPEG\r\nbytes");
  // A view into the body, not a copy.
  EXPECT_GE(file->content.data(), body.data());
  EXPECT_LE(file->content.data() + file->content.size(), body.data() + body.size());
  const http::FormPart* type = form->Find("file_type");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->content, "image");
  // A part without a filename has none at all, which differs from an empty one; a row in the next
  // test expects the empty name to be present.
  EXPECT_FALSE(type->filename.has_value());
  EXPECT_EQ(form->Find("is_public"), nullptr);
}

TEST(MultipartForm, AcceptsTheFormsClientsSend) {
  struct Case {
    std::string name;
    std::string content_type;
    std::string body;
    std::string file_content;
    std::optional<std::string> filename;
  };
  // A backslash escapes only a quote: a\"b reads as a"b, while C:\dir\a.txt keeps both of its
  // backslashes. In the row with padding the closing boundary has no line break after it, which is
  // accepted too.
  const std::vector<Case> cases = {
      {"quoted boundary, letter case of the type", "Multipart/Form-Data; boundary=\"XyZ\"",
       Form({kFilePart}), "JPEG\r\nbytes", "my photo.jpg"},
      {"a preamble before the first boundary", kType, "ignored preamble\r\n" + Form({kFilePart}),
       "JPEG\r\nbytes", "my photo.jpg"},
      {"padding after a boundary", kType,
       "--XyZ  \r\nContent-Disposition: form-data; name=\"file\"; "
       "filename=\"a\"\r\n\r\nx\r\n--XyZ--",
       "x", "a"},
      {"content that holds the boundary without its line break", kType,
       Form({"Content-Disposition: form-data; name=\"file\"; filename=\"a\"\r\n\r\n--XyZ inside"}),
       "--XyZ inside", "a"},
      {"an empty file", kType,
       Form({"Content-Disposition: form-data; name=\"file\"; filename=\"a\"\r\n\r\n"}), "", "a"},
      {"escaped quote in the file name, header names in any case", kType,
       Form({"content-disposition: form-data; name=\"file\"; filename=\"a\\\"b\"\r\n\r\nx"}), "x",
       "a\"b"},
      {"a Windows path's backslashes kept", kType,
       Form(
           {"Content-Disposition: form-data; name=\"file\"; filename=\"C:\\dir\\a.txt\"\r\n\r\nx"}),
       "x", "C:\\dir\\a.txt"},
      {"an empty file name", kType,
       Form({"Content-Disposition: form-data; name=\"file\"; filename=\"\"\r\n\r\nx"}), "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const util::Result<http::MultipartForm> form = http::ParseMultipartForm(c.content_type, c.body);
    ASSERT_TRUE(form.ok()) << form.error().message;
    const http::FormPart* file = form->Find("file");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->content, c.file_content);
    // Compares optionals, so a missing filename would not pass for an empty one.
    EXPECT_EQ(file->filename, c.filename);
  }
}

TEST(MultipartForm, RefusesMalformedForms) {
  struct Case {
    std::string name;
    std::string content_type;
    std::string body;
  };
  std::string many_parts;
  // Each of the 40 parts is well formed on its own, so only their number can be the reason to
  // refuse this form.
  for (int i = 0; i < 40; ++i)
    many_parts += "--XyZ\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nv\r\n";
  many_parts += "--XyZ--";
  // The 71 characters are one more than a multipart boundary may have. The X-Pad header is well
  // formed, so its part fails only because of the length of its headers.
  const std::vector<Case> cases = {
      {"not a form", "application/json", "{}"},
      {"no content type", "", Form({kFilePart})},
      {"no boundary", "multipart/form-data", Form({kFilePart})},
      {"empty boundary", "multipart/form-data; boundary=", Form({kFilePart})},
      {"boundary too long", "multipart/form-data; boundary=" + std::string(71, 'b'),
       Form({kFilePart})},
      {"unclosed quoted boundary", "multipart/form-data; boundary=\"XyZ", Form({kFilePart})},
      {"empty body", kType, ""},
      {"another boundary", kType, "--Other\r\n" + kFilePart + "\r\n--Other--"},
      {"no closing boundary", kType, "--XyZ\r\n" + kFilePart},
      {"cut in the headers", kType, "--XyZ\r\nContent-Disposition: form-data; name=\"file\""},
      {"boundary line without its line break", kType, "--XyZx" + kFilePart + "\r\n--XyZ--"},
      {"part without headers", kType, "--XyZ\r\n\r\nvalue\r\n--XyZ--"},
      {"part without a name", kType, Form({"Content-Disposition: form-data\r\n\r\nv"})},
      {"part that is not form-data", kType,
       Form({"Content-Disposition: attachment; name=\"file\"\r\n\r\nv"})},
      {"header line without a colon", kType, Form({"Content-Disposition form-data\r\n\r\nv"})},
      {"unclosed quoted name", kType,
       Form({"Content-Disposition: form-data; name=\"file\r\n\r\nv"})},
      {"headers past their bound", kType,
       "--XyZ\r\nContent-Disposition: form-data; name=\"f\"\r\nX-Pad: " + std::string(9000, 'p') +
           "\r\n\r\nv\r\n--XyZ--"},
      {"too many parts", kType, many_parts},
      {"only the opening", kType, "--XyZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const util::Result<http::MultipartForm> form = http::ParseMultipartForm(c.content_type, c.body);
    EXPECT_FALSE(form.ok());
  }
}

// Damaged copies of a valid form and random bytes: each read either fails or
// gives parts that lie inside the body. A throw or a read past the end fails
// the test (the sanitizers of a debug build see the latter).
TEST(MultipartForm, HoldsUpAgainstDamagedBodies) {
  const std::string valid = Form(
      {kTypePart, kFilePart, "Content-Disposition: form-data; name=\"is_public\"\r\n\r\nfalse"});
  // The fixed seed gives the same bodies on every run, since the standard defines the output of
  // mt19937. The numbers are used with % instead of a distribution, whose results may differ
  // between libraries, so a failing round can be repeated.
  std::mt19937 random(20270102);
  // Characters that mean something in a form: dashes, line breaks, quotes, separators, the
  // backslash and the letters of the boundary. They reach more of the reader's branches than
  // arbitrary bytes would.
  const std::string alphabet = "-\r\n\"=;: XyZab\\";
  for (int round = 0; round < 20000; ++round) {
    std::string body = valid;
    const int edits = 1 + static_cast<int>(random() % 8);
    // An edit may leave the body empty; stopping then keeps the % body.size() below from dividing
    // by zero.
    for (int e = 0; e < edits && !body.empty(); ++e) {
      const std::size_t at = random() % body.size();
      switch (random() % 4) {
        case 0:
          body[at] = alphabet[random() % alphabet.size()];
          break;
        case 1:
          // Removes 1 to 16 bytes; erase stops at the end of the body if fewer are left.
          body.erase(at, 1 + random() % 16);
          break;
        case 2:
          body.insert(at, 1, alphabet[random() % alphabet.size()]);
          break;
        default:
          // Cuts the body off at this point, as an upload that broke off would be.
          body.resize(at);
          break;
      }
    }
    // Every tenth round drops the edited form and reads 0 to 199 bytes of pure noise instead.
    if (round % 10 == 0) {
      body.resize(random() % 200);
      for (char& c : body) c = static_cast<char>(random() % 256);
    }
    // The form starts out as an error only so that it exists before the assignment inside the
    // macro.
    util::Result<http::MultipartForm> form(util::Error("not read"));
    ASSERT_NO_THROW(form = http::ParseMultipartForm(kType, body)) << round;
    // Refusing a damaged body is a valid outcome; only the parts of an accepted one need checking.
    if (!form.ok()) continue;
    for (const http::FormPart& part : form->parts) {
      // Both ends are checked, and for empty content too: even that must point into the body.
      ASSERT_GE(part.content.data(), body.data()) << round;
      ASSERT_LE(part.content.data() + part.content.size(), body.data() + body.size()) << round;
    }
  }
}

}  // namespace
