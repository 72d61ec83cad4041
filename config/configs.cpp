/*
 * Turns a YAML file chosen by the ENV_MODE environment variable into one typed Config, and builds
 * the libpq connection string from its database part. LoadConfig picks the mode, LoadConfigFile
 * finds the file, and ParseConfig walks the sections with small readers that look up one key and
 * fill one field. A reader leaves its field alone when the key is absent or null, so the struct
 * defaults hold, and throws DecodeError on a value it cannot use. ParseConfig turns that into an
 * error, so callers get a whole Config or none.
 */
#include "config/configs.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace config {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for the negative values a plain
// char may hold.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Keys are matched in any letter case; the last matching key wins.
YAML::Node Child(const YAML::Node& map, std::string_view key) {
  // A default-made node reads as null, so a missing key and a key without a value look alike to
  // callers.
  YAML::Node found;
  // A missing section arrives here as a null node and yields null again, so its fields need no
  // check of their own.
  if (!map || !map.IsMap()) return found;
  const std::string wanted = Lower(key);
  for (const auto& entry : map) {
    if (entry.first.IsScalar() && Lower(entry.first.Scalar()) == wanted) found = entry.second;
  }
  return found;
}

// Thrown only inside this file and turned into an error value by ParseConfig.
struct DecodeError {
  std::string message;
};

// A section: absent or empty is allowed (its fields stay zero), anything but a mapping is not.
YAML::Node Section(const YAML::Node& map, std::string_view key) {
  YAML::Node node = Child(map, key);
  if (node && !node.IsNull() && !node.IsMap()) {
    throw DecodeError{"'" + std::string(key) + "' expected a mapping"};
  }
  return node;
}

// Takes the scalar as written, so port: 8080 gives the text 8080. A quoted empty text overwrites
// the field, unlike a null value.
void ReadText(const YAML::Node& map, std::string_view key, std::string& out) {
  const YAML::Node node = Child(map, key);
  if (!node || node.IsNull()) return;
  if (!node.IsScalar()) throw DecodeError{"'" + std::string(key) + "' expected a text value"};
  out = node.Scalar();
}

// Int sets the accepted range: a number too large for an int field is an error there but may fit a
// std::int64_t field. The text 010 gives 10, and out is written only after the whole text has
// parsed.
template <typename Int>
void ReadInt(const YAML::Node& map, std::string_view key, Int& out) {
  const YAML::Node node = Child(map, key);
  if (!node || node.IsNull()) return;
  if (!node.IsScalar()) throw DecodeError{"'" + std::string(key) + "' expected an integer"};
  // Parsed as decimal by hand: the YAML library reads a leading zero as octal.
  const std::string& text = node.Scalar();
  Int value{};
  const char* begin = text.data();
  // std::from_chars accepts no plus sign, so one is skipped: +5 gives 5. In +-5 it stays in place,
  // so the parse fails instead of giving -5.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') ++begin;
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  // The parse must reach the end of the text, or 30s would pass as 30. Overflow is reported
  // through ec.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw DecodeError{"cannot parse '" + std::string(key) + "' as int: \"" + text + "\""};
  }
  out = value;
}

// An integer that must not be negative.
void ReadCount(const YAML::Node& map, std::string_view key, int& out) {
  ReadInt(map, key, out);
  // The field already holds the negative number here, but the throw makes ParseConfig drop the
  // whole Config.
  if (out < 0) throw DecodeError{"'" + std::string(key) + "' must not be negative"};
}

// Spellings are compared exactly, so tRUE is an error although true, True and TRUE are accepted. A
// quoted empty text means false, while a null value keeps the default.
void ReadBool(const YAML::Node& map, std::string_view key, bool& out) {
  const YAML::Node node = Child(map, key);
  if (!node || node.IsNull()) return;
  if (!node.IsScalar()) throw DecodeError{"'" + std::string(key) + "' expected a flag"};
  const std::string& text = node.Scalar();
  static const char* const kTrue[] = {"1",   "t",   "T",   "TRUE", "true", "True",
                                      "yes", "Yes", "YES", "on",   "On",   "ON"};
  static const char* const kFalse[] = {"0",  "f",  "F",   "FALSE", "false", "False", "no",
                                       "No", "NO", "off", "Off",   "OFF",   ""};
  for (const char* t : kTrue) {
    if (text == t) {
      out = true;
      return;
    }
  }
  for (const char* f : kFalse) {
    if (text == f) {
      out = false;
      return;
    }
  }
  throw DecodeError{"cannot parse '" + std::string(key) + "' as bool: \"" + text + "\""};
}

// libpq conninfo quoting: single quotes around the value, backslash before ' and \.
std::string QuoteConnValue(const std::string& value) {
  // The value it's becomes 'it\'s'; unescaped, its quote would end the value early.
  std::string quoted = "'";
  for (const char c : value) {
    if (c == '\'' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  quoted.push_back('\'');
  return quoted;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::error_code ignored;
  // The error_code overload returns false on failure instead of throwing. A directory with a
  // matching name is passed over too.
  if (!std::filesystem::is_regular_file(path, ignored)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

std::string Database::DSN() const {
  const std::pair<const char*, const std::string*> parts[] = {
      {"host", &host},     {"port", &port},         {"dbname", &db},
      {"user", &username}, {"password", &password}, {"sslmode", &ssl_mode},
  };
  // With host db, port 5432 and the rest empty, the result is host='db' port='5432' options='-c
  // TimeZone=UTC'.
  std::string dsn;
  for (const auto& [name, value] : parts) {
    // An empty value would be an invalid keyword value for libpq; leaving the
    // keyword out gives libpq's default, as an empty setting means.
    if (value->empty()) continue;
    dsn += std::string(name) + "=" + QuoteConnValue(*value) + " ";
  }
  // libpq has no TimeZone keyword; the server-side option sets the session zone.
  dsn += "options='-c TimeZone=UTC'";
  return dsn;
}

std::string ModeFromEnv(const char* env_mode) {
  // An unset variable arrives as null, from which a std::string must not be built.
  const std::string mode = env_mode == nullptr ? "" : env_mode;
  if (mode == "local" || mode == "development" || mode == "production") return mode;
  return "development";
}

util::Result<Config> ParseConfig(std::string_view yaml_text) {
  try {
    const YAML::Node root = YAML::Load(std::string(yaml_text));
    // An empty file loads as null and passes, giving a Config of defaults; a list or bare text is
    // refused.
    if (root && !root.IsNull() && !root.IsMap()) {
      return util::Error("failed to unmarshal config: the document is not a mapping");
    }
    Config cfg;
    // Only the keys asked for below are looked at, so a misspelt key raises no error and its field
    // keeps the default. Hyphen and underscore are distinct, as in ssl-mode and log_level.
    const YAML::Node server = Section(root, "server");
    ReadText(server, "port", cfg.server.port);
    ReadText(server, "common-url", cfg.server.base_url);
    ReadText(server, "local-url", cfg.server.local_url);
    ReadInt(server, "threads", cfg.server.threads);
    ReadInt(server, "upload-memory-in-mib", cfg.server.upload_memory_mib);

    const YAML::Node pg = Section(root, "postgresql");
    ReadText(pg, "host", cfg.postgresql.host);
    ReadText(pg, "port", cfg.postgresql.port);
    ReadText(pg, "db", cfg.postgresql.db);
    ReadText(pg, "driver", cfg.postgresql.driver);
    ReadText(pg, "username", cfg.postgresql.username);
    ReadText(pg, "password", cfg.postgresql.password);
    ReadText(pg, "ssl-mode", cfg.postgresql.ssl_mode);
    ReadBool(pg, "debug", cfg.postgresql.debug);
    ReadInt(pg, "max-idle-connections-in-second", cfg.postgresql.max_idle_connections);
    ReadInt(pg, "max-open-connections-in-second", cfg.postgresql.max_open_connections);
    ReadInt(pg, "connection-max-life-time-in-second",
            cfg.postgresql.connection_max_lifetime_seconds);
    ReadInt(pg, "statement-timeout-in-millisecond", cfg.postgresql.statement_timeout_ms);
    ReadInt(pg, "connection-wait-timeout-in-millisecond", cfg.postgresql.acquire_timeout_ms);

    // Without a jwt section the inner call gives a null node, the outer one finds no token in it,
    // and both fields keep their defaults.
    const YAML::Node token = Section(Section(root, "jwt"), "token");
    ReadInt(token, "expires-ttl", cfg.jwt.token.expires_ttl);
    ReadText(token, "secret", cfg.jwt.token.secret);

    const YAML::Node auth = Section(root, "auth");
    // A missing key leaves the limit at its struct default of 10; switching it off takes an
    // explicit 0.
    ReadCount(auth, "failed-sign-ins-per-email-per-minute",
              cfg.auth_limits.failed_sign_ins_per_email_per_minute);
    ReadCount(auth, "failed-sign-ins-per-address-per-minute",
              cfg.auth_limits.failed_sign_ins_per_address_per_minute);
    ReadCount(auth, "sign-ups-per-address-per-hour", cfg.auth_limits.sign_ups_per_address_per_hour);

    const YAML::Node log = Section(root, "log");
    ReadText(log, "log_format", cfg.log.log_format);
    ReadText(log, "log_level", cfg.log.log_level);

    const YAML::Node s3 = Section(root, "s3");
    ReadText(s3, "access_key_id", cfg.s3.access_key_id);
    ReadText(s3, "access_key_secret", cfg.s3.access_key_secret);
    ReadText(s3, "endpoint", cfg.s3.endpoint);
    ReadText(s3, "bucket_name", cfg.s3.bucket_name);
    ReadText(s3, "photo_folder", cfg.s3.photo_folder);
    ReadText(s3, "log_level", cfg.s3.log_level);
    ReadText(s3, "host_url", cfg.s3.host_url);
    ReadInt(s3, "timeout-in-millisecond", cfg.s3.timeout_ms);
    return cfg;
  } catch (const DecodeError& e) {
    return util::Error("failed to unmarshal config: " + e.message);
  } catch (const YAML::Exception& e) {
    return util::Error(std::string("failed to read config file: ") + e.what());
  }
}

util::Result<Config> LoadConfigFile(const std::string& base) {
  for (const char* extension : {".yaml", ".yml"}) {
    // The first readable file decides: if it does not decode, its error is returned and .yml is
    // not tried.
    if (const auto content = ReadFile(base + extension)) return ParseConfig(*content);
  }
  return util::Error("failed to read config file: Config File \"" + base +
                     "\" Not Found (looked for .yaml and .yml)");
}

const util::Result<Config>& LoadConfig() {
  static std::once_flag config_once;
  static std::optional<util::Result<Config>> loaded;
  // Concurrent first callers wait here for the one load. A failed load is stored as well, so later
  // calls return the same error without reading the file again.
  std::call_once(config_once, [] {
    loaded.emplace(LoadConfigFile("infra/" + ModeFromEnv(std::getenv("ENV_MODE"))));
  });
  return *loaded;
}

}  // namespace config
