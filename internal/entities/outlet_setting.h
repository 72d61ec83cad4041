#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// The setting keys of an outlet's receipt printer.
inline constexpr std::string_view kPrinterOutletNameKey = "printer_outlet_name";
inline constexpr std::string_view kPrinterAddressKey = "printer_address";
inline constexpr std::string_view kPrinterPhoneNumberKey = "printer_phone_number";
inline constexpr std::string_view kPrinterPaperSizeKey = "printer_paper_size";
inline constexpr std::string_view kPrinterFooterKey = "printer_footer";
inline constexpr std::string_view kPrinterFooterHashtagKey = "printer_footer_hashtag";

inline constexpr std::array<std::string_view, 6> kPrinterSettingKeys = {
    kPrinterOutletNameKey, kPrinterAddressKey, kPrinterPhoneNumberKey,
    kPrinterPaperSizeKey,  kPrinterFooterKey,  kPrinterFooterHashtagKey};

// A row of "outlet_settings": one key/value setting of an outlet. The pair
// (outlet_id, key) is unique.
struct OutletSetting {
  util::Uuid id;
  util::Uuid outlet_id;
  std::string key;
  std::optional<std::string> value;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

}  // namespace entities
