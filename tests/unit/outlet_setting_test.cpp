#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/contract/outlet_setting_contract.h"
#include "internal/processor/outlet_setting_processor.h"
#include "tests/support/mock_repositories.h"
#include "tests/support/stand_ins.h"

namespace {

using ::testing::_;
using ::testing::Return;
using ::testing::StartsWith;

// A body of null decodes like an empty object, and a null field like a missing one. An empty
// string is kept as a value, which matters later: an update writes it, while an unset field is
// left alone.
TEST(UpdateOutletPrinterSettingsRequestTest, DecodesLikeATypedDecoder) {
  struct Case {
    const char* body;
    std::optional<std::string> footer;
    std::optional<std::string> address;
  };
  const std::vector<Case> decoded = {
      {R"({})", std::nullopt, std::nullopt},
      {R"(null)", std::nullopt, std::nullopt},
      {R"({"footer": "", "address": null, "unknown": 5})", "", std::nullopt},
      {R"({"footer": "Bye", "address": "Main St 1"})", "Bye", "Main St 1"},
  };
  for (const Case& c : decoded) {
    SCOPED_TRACE(c.body);
    auto request = contract::DecodeUpdateOutletPrinterSettingsRequest(c.body);
    ASSERT_TRUE(request.ok()) << request.error().message;
    EXPECT_EQ(request->footer, c.footer);
    EXPECT_EQ(request->address, c.address);
    // No body above gives these two, so they must stay unset and not turn into empty strings.
    EXPECT_EQ(request->outlet_name, std::nullopt);
    EXPECT_EQ(request->paper_size, std::nullopt);
  }

  struct Refused {
    const char* body;
    const char* message;
  };
  // The messages are compared by their beginning only. The short "parse error" entries therefore
  // accept any position and detail after it.
  const std::vector<Refused> refused = {
      {"", "parse error at line 1, column 1"},
      {R"({"footer": )", "parse error"},
      {R"({"footer": "x"} trailing)", "parse error"},
      {R"([])", "json: cannot unmarshal array into UpdateOutletPrinterSettingsRequest"},
      {R"({"footer": 5})",
       "json: cannot unmarshal number into field UpdateOutletPrinterSettingsRequest.footer of "
       "type string"},
      {R"({"paper_size": true})",
       "json: cannot unmarshal boolean into field UpdateOutletPrinterSettingsRequest.paper_size "
       "of type string"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.body);
    auto request = contract::DecodeUpdateOutletPrinterSettingsRequest(c.body);
    // Stops the test on a body that was accepted, because there would be no error to read below.
    ASSERT_FALSE(request.ok());
    EXPECT_THAT(request.error().message, StartsWith(c.message));
  }
}

// A value of nullopt stands for a row that exists but holds no value, which is a different case
// from having no row.
entities::OutletSetting Row(std::string key, std::optional<std::string> value) {
  entities::OutletSetting row;
  row.key = std::move(key);
  row.value = std::move(value);
  return row;
}

contract::UpdateOutletPrinterSettingsRequest FullRequest() {
  // The values are set by position, so this relies on the order of the struct's fields. Each value
  // is different, so a swap would show up in the list of written keys.
  return {"Name", "Address", "Phone", "58mm", "Footer", "#Tag"};
}

// The processor is built from the three pointers, and members are initialized in the order they
// are declared, so processor_ has to come after them.
class OutletSettingProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outlet_.id = util::Uuid::NewV4();
    outlet_.organization_id = util::Uuid::NewV4();
    outlet_.name = "Corner Shop";
    // Set last because Scope() reads the organization id and Return copies the outlet as it is
    // now. Only this scope together with this id finds the outlet.
    ON_CALL(*outlets_, GetByID(_, Scope(), outlet_.id)).WillByDefault(Return(outlet_));
  }

  util::OrganizationScope Scope() const { return util::OrganizationScope(outlet_.organization_id); }

  std::shared_ptr<testsupport::NoStatementsDatabase> db_ =
      std::make_shared<testsupport::NoStatementsDatabase>();
  // Strict: a call on the settings that a test did not expect fails that test.
  std::shared_ptr<testsupport::MockOutletSettingRepository> settings_ =
      std::make_shared<::testing::StrictMock<testsupport::MockOutletSettingRepository>>();
  // Nice: tests may look up the outlet without stating an expectation for it.
  std::shared_ptr<testsupport::MockOutletRepository> outlets_ =
      std::make_shared<::testing::NiceMock<testsupport::MockOutletRepository>>();
  processor::OutletSettingProcessorImpl processor_{db_, settings_, outlets_};
  entities::Outlet outlet_;
};

TEST_F(OutletSettingProcessorTest, StoredKeysWinOverDefaults) {
  // The first read finds no rows and the second finds four. A third read would fail the test.
  EXPECT_CALL(*settings_, GetPrinterSettingsByOutletID(_, Scope(), outlet_.id))
      .WillOnce(Return(std::vector<entities::OutletSetting>{}))
      .WillOnce(Return(std::vector<entities::OutletSetting>{
          Row("printer_footer", ""), Row("printer_paper_size", "58mm"),
          Row("printer_address", std::nullopt), Row("printer_outlet_name", "Receipt Name")}));

  auto defaults = processor_.GetPrinterSettings(Scope(), outlet_.id);
  ASSERT_TRUE(defaults.ok()) << defaults.error().message;
  // Without rows the name comes from the outlet itself, and the paper size, footer and hashtag
  // have fixed defaults.
  EXPECT_EQ(defaults->ToJson(), (contract::Json{{"outlet_name", "Corner Shop"},
                                                {"address", ""},
                                                {"phone_number", ""},
                                                {"paper_size", "80mm"},
                                                {"footer", "Thank you for your purchase!"},
                                                {"footer_hashtag", "#ThankYou"}}));

  auto stored = processor_.GetPrinterSettings(Scope(), outlet_.id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  // The stored empty footer replaces the default text, so an outlet can switch it off. The address
  // row without a value reads as empty, and the phone number and hashtag, which have no rows, keep
  // their defaults.
  EXPECT_EQ(stored->ToJson(), (contract::Json{{"outlet_name", "Receipt Name"},
                                              {"address", ""},
                                              {"phone_number", ""},
                                              {"paper_size", "58mm"},
                                              {"footer", ""},
                                              {"footer_hashtag", "#ThankYou"}}));
}

TEST_F(OutletSettingProcessorTest, OutletOutsideTheCallersOrganizationIsNotFound) {
  EXPECT_CALL(*outlets_, GetByID(_, _, _)).WillRepeatedly(Return(util::NotFoundError()));
  // gmock tries the newest expectation first, so the narrow one has to be stated after the general
  // one. In the other order the general one would answer every call, and the outlet would not be
  // found even by its own organization.
  EXPECT_CALL(*outlets_, GetByID(_, Scope(), outlet_.id)).WillRepeatedly(Return(outlet_));
  const util::OrganizationScope other_organization(util::Uuid::NewV4());

  // The first id belongs to no outlet, the second to one of another organization. Both must give
  // the same message, so a caller cannot learn that the outlet exists.
  for (const util::Uuid& outlet_id : {util::Uuid::NewV4(), outlet_.id}) {
    auto read = processor_.GetPrinterSettings(other_organization, outlet_id);
    auto written = processor_.UpdatePrinterSettings(other_organization, outlet_id, FullRequest());
    for (const util::Error& error : {read.error(), written.error()}) {
      EXPECT_EQ(error.message, "outlet not found: record not found");
    }
  }
  // The strict settings mock proves nothing was read or written.
}

TEST_F(OutletSettingProcessorTest, FailedReadIsWrapped) {
  EXPECT_CALL(*settings_, GetPrinterSettingsByOutletID(_, Scope(), outlet_.id))
      .WillOnce(Return(util::Error("connection lost")));
  auto read = processor_.GetPrinterSettings(Scope(), outlet_.id);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "failed to get printer settings: connection lost");
}

TEST_F(OutletSettingProcessorTest, UpdateWritesPresentKeysInOrder) {
  std::vector<std::string> written;
  // Records each write as key=value in the order of the calls and lets it succeed. A missing value
  // would show as <null>, so it cannot be mistaken for an empty one.
  EXPECT_CALL(*settings_, Upsert(_, Scope(), _))
      .WillRepeatedly(
          [&](db::Executor&, const util::OrganizationScope&, entities::OutletSetting& setting) {
            EXPECT_EQ(setting.outlet_id, outlet_.id);
            written.push_back(setting.key + "=" + setting.value.value_or("<null>"));
            return util::Ok();
          });
  // Allows any number of reads, including none, so the strict mock does not object if an update
  // reads the settings.
  EXPECT_CALL(*settings_, GetPrinterSettingsByOutletID(_, Scope(), outlet_.id))
      .WillRepeatedly(Return(std::vector<entities::OutletSetting>{}));

  ASSERT_TRUE(processor_.UpdatePrinterSettings(Scope(), outlet_.id, FullRequest()).ok());
  EXPECT_EQ(written,
            (std::vector<std::string>{"printer_outlet_name=Name", "printer_address=Address",
                                      "printer_phone_number=Phone", "printer_paper_size=58mm",
                                      "printer_footer=Footer", "printer_footer_hashtag=#Tag"}));

  // Without this the six entries of the first update would still stand before the new ones.
  written.clear();
  contract::UpdateOutletPrinterSettingsRequest partial;
  // The hashtag is set before the phone number, yet the phone number is written first: the order
  // is fixed by the processor. The empty hashtag is written, and the four unset fields are not.
  partial.footer_hashtag = "";
  partial.phone_number = "123";
  ASSERT_TRUE(processor_.UpdatePrinterSettings(Scope(), outlet_.id, partial).ok());
  EXPECT_EQ(written,
            (std::vector<std::string>{"printer_phone_number=123", "printer_footer_hashtag="}));
}

TEST_F(OutletSettingProcessorTest, FailedWriteStopsWithTheFieldsMessage) {
  // In the order in which the fields are written, so the index of a message is also the number of
  // writes that succeed before it.
  const std::vector<std::string> failures = {
      "failed to update outlet name",  "failed to update address",
      "failed to update phone number", "failed to update paper size",
      "failed to update footer",       "failed to update footer hashtag"};
  for (std::size_t failing = 0; failing < failures.size(); ++failing) {
    SCOPED_TRACE(failures[failing]);
    std::size_t calls = 0;
    // Each pass states its own expectation and clears it at the end. The lambda refers to calls
    // and failing, and calls is gone after the pass, so the expectation must not outlive it.
    EXPECT_CALL(*settings_, Upsert(_, _, _))
        .WillRepeatedly(
            [&](db::Executor&, const util::OrganizationScope&, entities::OutletSetting&) {
              // The count before the increment is the index of this write. With failing at 2, the
              // writes 0 and 1 succeed, the third fails, and calls ends at 3, which is failing +
              // 1.
              return calls++ == failing ? util::Status(util::Error("disk full")) : util::Ok();
            });
    // The full request is needed so that all six fields are written and each of them gets its turn
    // to fail.
    auto written = processor_.UpdatePrinterSettings(Scope(), outlet_.id, FullRequest());
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().message, failures[failing] + ": disk full");
    EXPECT_EQ(calls, failing + 1) << "no key after the failed one is written";
    ::testing::Mock::VerifyAndClearExpectations(settings_.get());
  }
}

}  // namespace
