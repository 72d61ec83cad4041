// The storage names of uploads: an ordinary name keeps its form, a hostile
// one cannot leave its folder, a long one still fits its column; the retry
// suffix, the object key and the content-type table.
#include "internal/processor/file_naming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/client/file_client.h"
#include "internal/util/string_util.h"

namespace {

// Spaces, slashes, backslashes, control characters and pairs of dots are dropped, while letters
// outside ASCII and the colon stay. The order matters: ".../." without its slash is "....", two
// pairs, so nothing is left. Removing the pairs first would leave "./." and then "..", a parent
// folder. The result may be empty.
TEST(FileNaming, SafeFileNames) {
  struct Case {
    std::string original;
    std::string safe;
  };
  // The name with a NUL inside is built with its length, 13 bytes, because a string made from the
  // bare literal would end at the NUL and never test its removal.
  const std::vector<Case> cases = {
      {"my photo.jpg", "myphoto.jpg"},
      {"report-2027_v2.pdf", "report-2027_v2.pdf"},
      {"Überweisung März.pdf", "ÜberweisungMärz.pdf"},
      {"../../etc/passwd", "etcpasswd"},
      {"..\\..\\windows\\win.ini", "windowswin.ini"},
      {"a/b/c.txt", "abc.txt"},
      {"evil\r\nX-Header: 1.txt", "evilX-Header:1.txt"},
      {std::string("nul\0byte\x7F.txt", 13), "nulbyte.txt"},
      {"....//..jpg", "jpg"},
      {".../.", ""},
      {"...", "."},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.original);
    EXPECT_EQ(processor::SafeFileName(c.original), c.safe);
  }
}

// The cut is taken from the stem: 300 letters plus ".jpeg" are 305 bytes, and the result has
// exactly the maximum size with its last five bytes intact.
TEST(FileNaming, LongNamesAreCutBeforeTheirExtension) {
  const std::string ascii = processor::SafeFileName(std::string(300, 'a') + ".jpeg");
  EXPECT_EQ(ascii.size(), processor::kMaxStoredNameBytes);
  EXPECT_EQ(ascii.substr(ascii.size() - 5), ".jpeg");
  // Two-byte characters are never cut in two.
  std::string wide;
  // 150 two-byte characters make 300 bytes. The size is checked as an upper bound because stopping
  // at a whole character can leave one byte of the limit unused.
  for (int i = 0; i < 150; ++i) wide += "é";
  const std::string cut = processor::SafeFileName(wide + ".png");
  EXPECT_LE(cut.size(), processor::kMaxStoredNameBytes);
  EXPECT_TRUE(util::IsDatabaseText(cut));
  EXPECT_EQ(cut.substr(cut.size() - 4), ".png");
  // The longest storage name with a retry suffix fits file_name's 255 characters.
  const util::Uuid organization = util::Uuid::NewV4();
  // INT64_MAX has 19 digits, so with its underscore the suffix takes 20 bytes. "/public/", the
  // 36-character id and "_" take 45 more, which leaves 190 of the 255 for the cleaned name.
  // Raising kMaxStoredNameBytes beyond that breaks this check.
  const std::string longest = processor::WithSuffix(
      processor::StorageFileName(organization, std::string(300, 'n')), INT64_MAX);
  EXPECT_LE(longest.size(), 255u);
}

TEST(FileNaming, StorageNameAndSuffix) {
  // A fixed id makes the full storage name predictable.
  const util::Uuid organization = *util::Uuid::Parse("0b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e5f");
  const std::string name = processor::StorageFileName(organization, "my photo.jpg");
  EXPECT_EQ(name, "/public/0b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e5f_myphoto.jpg");
  struct Case {
    std::string name;
    std::string suffixed;
  };
  // The suffix goes before the last dot of the last path segment, so "archive.tar.gz" becomes
  // "archive.tar_42.gz". A name without a dot gets it at the end. The dot in "/pub.lic/" must not
  // count, or the folder itself would be renamed.
  const std::vector<Case> cases = {
      {name, "/public/0b6f7c1e-2d3a-4c5b-8e9f-0a1b2c3d4e5f_myphoto_42.jpg"},
      {"/public/o_archive.tar.gz", "/public/o_archive.tar_42.gz"},
      {"/public/o_README", "/public/o_README_42"},
      {"/pub.lic/o_README", "/pub.lic/o_README_42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(processor::WithSuffix(c.name, 42), c.suffixed);
  }
}

// Encoding works on bytes: "é" is C3 A9 in UTF-8 and becomes %C3%A9. The slash between folder and
// name, "_", "." and "~" stay as they are.
TEST(FileNaming, ObjectKeysHaveNoLeadingSlashAndAreEncoded) {
  EXPECT_EQ(client::ObjectKeyPath("/public/o_a.jpg"), "public/o_a.jpg");
  EXPECT_EQ(client::ObjectKeyPath("/public/o_a+b(1)é~.jpg"), "public/o_a%2Bb%281%29%C3%A9~.jpg");
}

// The lookup is case-sensitive and never fails: "IMAGE/PNG" and the empty string give "other",
// like a type the table does not place.
TEST(FileNaming, FileTypesOfContentTypes) {
  struct Case {
    std::string content_type;
    std::string file_type;
  };
  const std::vector<Case> cases = {
      {"image/png", "image"},          {"image/svg+xml", "image"},
      {"application/pdf", "document"}, {"text/csv", "document"},
      {"video/webm", "video"},         {"audio/aac", "audio"},
      {"application/gzip", "archive"}, {"application/json", "other"},
      {"IMAGE/PNG", "other"},          {"", "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content_type);
    EXPECT_EQ(processor::MimeTypeToFileType(c.content_type), c.file_type);
  }
  // These six names cover the results expected above, so what MimeTypeToFileType returned there
  // also passes IsFileType. A name added to one function has to be added to the other.
  for (const std::string type : {"image", "document", "video", "audio", "archive", "other"}) {
    EXPECT_TRUE(processor::IsFileType(type)) << type;
  }
  for (const std::string type : {"picture", "Image", ""}) {
    EXPECT_FALSE(processor::IsFileType(type)) << type;
  }
}

}  // namespace
