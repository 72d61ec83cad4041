#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/util/result.h"

namespace config {

struct Server {
  std::string port;
  std::string base_url;   // "common-url"; kept for operators, unused by the server
  std::string local_url;  // "local-url"; unused
  int threads = 0;        // event-loop threads; 0: one per core
  // Upload bodies held at once ("upload-memory-in-mib"); 0 keeps 256 MiB.
  int upload_memory_mib = 0;
};

struct Database {
  std::string host;
  std::string port;
  std::string db;
  std::string driver;  // always PostgreSQL; read for completeness
  std::string username;
  std::string password;
  std::string ssl_mode;
  bool debug = false;
  int max_idle_connections = 0;  // "max-idle-connections-in-second", a count
  int max_open_connections = 0;  // "max-open-connections-in-second", a count
  std::int64_t connection_max_lifetime_seconds = 0;
  // 0 keeps the pool's defaults (30 s each).
  std::int64_t statement_timeout_ms = 0;  // "statement-timeout-in-millisecond"
  std::int64_t acquire_timeout_ms = 0;    // "connection-wait-timeout-in-millisecond"

  // libpq connection string; every value is quoted, so passwords with spaces
  // or quotes work. The session time zone is always UTC.
  std::string DSN() const;
  std::chrono::seconds ConnectionMaxLifetime() const {
    return std::chrono::seconds(connection_max_lifetime_seconds);
  }
};

struct Token {
  int expires_ttl = 0;  // minutes
  std::string secret;
};

struct Jwt {
  Token token;
};

// The brakes on guessing and on mass sign-ups, counted in each instance's
// memory; 0 turns one off.
struct AuthLimits {
  int failed_sign_ins_per_email_per_minute = 10;
  // Off by default: behind a load balancer every client has the same address.
  int failed_sign_ins_per_address_per_minute = 0;
  int sign_ups_per_address_per_hour = 0;
};

struct Log {
  std::string log_format;
  std::string log_level;
};

struct S3Config {
  std::string access_key_id;
  std::string access_key_secret;
  std::string endpoint;
  std::string bucket_name;
  std::string photo_folder;
  std::string log_level;
  std::string host_url;
  // One put's whole time, connecting included ("timeout-in-millisecond");
  // 0 keeps 30 s.
  std::int64_t timeout_ms = 0;

  const std::string& GetAccessKeyID() const { return access_key_id; }
  const std::string& GetAccessKeySecret() const { return access_key_secret; }
  const std::string& GetEndpoint() const { return endpoint; }
  const std::string& GetBucketName() const { return bucket_name; }
  const std::string& GetPhotoFolder() const { return photo_folder; }
  const std::string& GetLogLevel() const { return log_level; }
  const std::string& GetHostURL() const { return host_url; }
};

class AuthConfig {
 public:
  AuthConfig(int expires_ttl_minutes, std::string secret)
      : expires_ttl_minutes_(expires_ttl_minutes), secret_(std::move(secret)) {}
  const std::string& AccessTokenSecret() const { return secret_; }
  std::chrono::system_clock::time_point AccessTokenExpiresDate() const {
    return std::chrono::system_clock::now() + std::chrono::minutes(expires_ttl_minutes_);
  }

 private:
  int expires_ttl_minutes_;
  std::string secret_;
};

struct Config {
  Server server;
  Database postgresql;
  Jwt jwt;
  AuthLimits auth_limits;  // the "auth" section
  Log log;
  S3Config s3;

  const std::string& Port() const { return server.port; }
  const std::string& LogLevel() const { return log.log_level; }
  const std::string& LogFormat() const { return log.log_format; }
  AuthConfig Auth() const { return AuthConfig(jwt.token.expires_ttl, jwt.token.secret); }
};

// "local", "development" or "production" (exact); anything else, or unset,
// is "development".
std::string ModeFromEnv(const char* env_mode);

// Decodes YAML text into a Config: keys match in any letter case, numbers
// may stand for texts and texts holding numbers for integers.
util::Result<Config> ParseConfig(std::string_view yaml_text);

// Reads "<base>.yaml", else "<base>.yml", and decodes it.
util::Result<Config> LoadConfigFile(const std::string& base);

// Loads infra/<mode>.yaml relative to the working directory on the first call
// (mode from ENV_MODE) and returns the same record on every later call.
const util::Result<Config>& LoadConfig();

}  // namespace config
