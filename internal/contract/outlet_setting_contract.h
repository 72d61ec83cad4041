#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/response.h"
#include "internal/util/result.h"

namespace contract {

// An outlet's receipt-printer settings; every field is always answered.
struct OutletPrinterSettings {
  std::string outlet_name;
  std::string address;
  std::string phone_number;
  std::string paper_size;
  std::string footer;
  std::string footer_hashtag;

  Json ToJson() const;
};

// An absent field leaves its setting unchanged; any text, "" included, is stored as sent.
struct UpdateOutletPrinterSettingsRequest {
  std::optional<std::string> outlet_name;
  std::optional<std::string> address;
  std::optional<std::string> phone_number;
  std::optional<std::string> paper_size;
  std::optional<std::string> footer;
  std::optional<std::string> footer_hashtag;
};

util::Result<UpdateOutletPrinterSettingsRequest> DecodeUpdateOutletPrinterSettingsRequest(
    std::string_view body);

}  // namespace contract
