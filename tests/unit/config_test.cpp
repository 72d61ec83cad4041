// Reading the configuration file, the run mode and the database connection string.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "config/configs.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Records a failure when the text does not parse and returns a default Config, so callers can read
// fields without touching an absent value.
config::Config MustParse(std::string_view yaml) {
  const util::Result<config::Config> parsed = config::ParseConfig(yaml);
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().message);
  return parsed.ok() ? *parsed : config::Config{};
}

TEST(ParseConfig, ReadsEverySection) {
  // Values differ from their defaults throughout, so a key that is not read shows up as a mismatch
  // below.
  const config::Config cfg = MustParse(R"(
server:
  port: "9090"
  common-url: https://pos.example.com
  local-url: http://localhost:9090
postgresql:
  host: db.internal
  port: 5433
  db: pos
  driver: postgres
  username: pos_user
  password: "s3cret"
  ssl-mode: require
  debug: true
  max-idle-connections-in-second: 4
  max-open-connections-in-second: 16
  connection-max-life-time-in-second: 3600
jwt:
  token:
    expires-ttl: 60
    secret: my-secret
log:
  log_format: json
  log_level: debug
s3:
  access_key_id: AK
  access_key_secret: SK
  endpoint: http://minio:9000
  bucket_name: pos-files
  photo_folder: photos
  log_level: warn
  host_url: http://cdn.example.com/pos-files
)");
  EXPECT_EQ(cfg.Port(), "9090");
  // The key common-url fills base_url; the names differ between file and struct.
  EXPECT_EQ(cfg.server.base_url, "https://pos.example.com");
  EXPECT_EQ(cfg.server.local_url, "http://localhost:9090");
  EXPECT_EQ(cfg.postgresql.host, "db.internal");
  // The port is an unquoted number in the file but is kept as text.
  EXPECT_EQ(cfg.postgresql.port, "5433");
  EXPECT_EQ(cfg.postgresql.db, "pos");
  EXPECT_EQ(cfg.postgresql.driver, "postgres");
  EXPECT_EQ(cfg.postgresql.username, "pos_user");
  EXPECT_EQ(cfg.postgresql.password, "s3cret");
  EXPECT_EQ(cfg.postgresql.ssl_mode, "require");
  EXPECT_TRUE(cfg.postgresql.debug);
  // Despite the "in-second" in their keys, the two connection limits are plain counts. Only the
  // lifetime below is a duration.
  EXPECT_EQ(cfg.postgresql.max_idle_connections, 4);
  EXPECT_EQ(cfg.postgresql.max_open_connections, 16);
  EXPECT_EQ(cfg.postgresql.ConnectionMaxLifetime(), std::chrono::seconds(3600));
  EXPECT_EQ(cfg.jwt.token.expires_ttl, 60);
  EXPECT_EQ(cfg.jwt.token.secret, "my-secret");
  EXPECT_EQ(cfg.LogFormat(), "json");
  EXPECT_EQ(cfg.LogLevel(), "debug");
  EXPECT_EQ(cfg.s3.GetAccessKeyID(), "AK");
  EXPECT_EQ(cfg.s3.GetAccessKeySecret(), "SK");
  EXPECT_EQ(cfg.s3.GetEndpoint(), "http://minio:9000");
  EXPECT_EQ(cfg.s3.GetBucketName(), "pos-files");
  EXPECT_EQ(cfg.s3.GetPhotoFolder(), "photos");
  EXPECT_EQ(cfg.s3.GetLogLevel(), "warn");
  EXPECT_EQ(cfg.s3.GetHostURL(), "http://cdn.example.com/pos-files");
}

TEST(ParseConfig, KeysMatchInAnyLetterCase) {
  // Mixes upper, lower and mixed case in section names and keys, in both block and inline style.
  const config::Config cfg = MustParse(R"(
SERVER: {PORT: 8080}
Log:
  Log_Level: WARNING
  LOG_FORMAT: JSON
PostgreSQL:
  SSL-Mode: disable
  Max-Idle-Connections-In-Second: 2
JWT:
  Token:
    Expires-TTL: 15
    SECRET: k
S3:
  Bucket_Name: b
)");
  EXPECT_EQ(cfg.Port(), "8080");
  // Only keys ignore letter case; values keep the case they were written in.
  EXPECT_EQ(cfg.LogLevel(), "WARNING");
  EXPECT_EQ(cfg.LogFormat(), "JSON");
  EXPECT_EQ(cfg.postgresql.ssl_mode, "disable");
  EXPECT_EQ(cfg.postgresql.max_idle_connections, 2);
  EXPECT_EQ(cfg.jwt.token.expires_ttl, 15);
  EXPECT_EQ(cfg.jwt.token.secret, "k");
  EXPECT_EQ(cfg.s3.GetBucketName(), "b");
}

TEST(ParseConfig, LooseConversions) {
  // Each case sets one field, or none with null, and lists what all three should hold, so a value
  // landing in the wrong field is caught. "010" must give 10, where an octal reading would give 8.
  // The lifetime 8589934592 is 2 to the power 33, which does not fit in 32 bits.
  const struct {
    const char* name;
    const char* yaml;
    std::string port;
    int expires_ttl;
    std::int64_t lifetime;
  } cases[] = {
      {"number for a text key", "server: {port: 8080}", "8080", 0, 0},
      {"quoted number for an integer key", "jwt: {token: {expires-ttl: \"25\"}}", "", 25, 0},
      {"leading zero is decimal", "jwt: {token: {expires-ttl: \"010\"}}", "", 10, 0},
      {"unquoted leading zero is decimal", "jwt: {token: {expires-ttl: 010}}", "", 10, 0},
      {"plus sign", "jwt: {token: {expires-ttl: +5}}", "", 5, 0},
      {"negative", "jwt: {token: {expires-ttl: -5}}", "", -5, 0},
      {"64-bit lifetime", "postgresql: {connection-max-life-time-in-second: 8589934592}", "", 0,
       8589934592LL},
      {"null value keeps zero", "server: {port: ~}\njwt: {token: {expires-ttl: null}}", "", 0, 0},
  };
  for (const auto& c : cases) {
    const util::Result<config::Config> parsed = config::ParseConfig(c.yaml);
    // ASSERT stops here because the lines below dereference the result.
    ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error().message;
    EXPECT_EQ(parsed->Port(), c.port) << c.name;
    EXPECT_EQ(parsed->jwt.token.expires_ttl, c.expires_ttl) << c.name;
    EXPECT_EQ(parsed->postgresql.connection_max_lifetime_seconds, c.lifetime) << c.name;
  }
}

TEST(ParseConfig, UndecodableValuesAreUnmarshalErrors) {
  // These texts are valid YAML whose values do not fit the target field. The last column is text
  // the message should contain, the offending value or the key, so that a user can find the entry.
  // 99999999999 is a number but too large for a 32-bit integer.
  const struct {
    const char* name;
    const char* yaml;
    const char* mentions;
  } cases[] = {
      {"text for an integer", "jwt: {token: {expires-ttl: abc}}", "abc"},
      {"fraction for an integer", "postgresql: {max-open-connections-in-second: 2.5}", "2.5"},
      {"empty text for an integer", "postgresql: {max-idle-connections-in-second: \"\"}", ""},
      {"trailing text", "jwt: {token: {expires-ttl: 10m}}", "10m"},
      {"out of range", "jwt: {token: {expires-ttl: 99999999999}}", "99999999999"},
      {"list for a text", "server: {port: [1, 2]}", "port"},
      {"map for an integer", "jwt: {token: {expires-ttl: {a: 1}}}", "expires-ttl"},
      {"word for a flag", "postgresql: {debug: maybe}", "maybe"},
      {"document is a list", "- a\n- b\n", ""},
      {"two signs", "jwt: {token: {expires-ttl: \"+-5\"}}", "+-5"},
      {"section is a number", "server: 5", "server"},
      {"section is a list", "postgresql: [a]", "postgresql"},
      {"nested section is a text", "jwt: {token: abc}", "token"},
  };
  for (const auto& c : cases) {
    const util::Result<config::Config> parsed = config::ParseConfig(c.yaml);
    ASSERT_FALSE(parsed.ok()) << c.name;
    // The prefix separates a value that cannot be decoded from YAML that cannot be parsed, which
    // has its own prefix in the tests further down.
    EXPECT_THAT(parsed.error().message, StartsWith("failed to unmarshal config: ")) << c.name;
    EXPECT_THAT(parsed.error().message, HasSubstr(c.mentions)) << c.name;
  }
}

TEST(ParseConfig, MissingKeysLeaveZeroValues) {
  // Four ways for a key to be absent: an empty document, an empty section, a section without a
  // value, and a port under an unknown section, which must be ignored without an error.
  for (const char* yaml : {"", "server: {}\n", "log:\n", "other: {port: 1}\n"}) {
    const config::Config cfg = MustParse(yaml);
    EXPECT_EQ(cfg.Port(), "") << yaml;
    EXPECT_EQ(cfg.LogLevel(), "") << yaml;
    EXPECT_EQ(cfg.postgresql.host, "") << yaml;
    EXPECT_FALSE(cfg.postgresql.debug) << yaml;
    EXPECT_EQ(cfg.postgresql.max_idle_connections, 0) << yaml;
    EXPECT_EQ(cfg.postgresql.ConnectionMaxLifetime(), std::chrono::seconds(0)) << yaml;
    EXPECT_EQ(cfg.jwt.token.expires_ttl, 0) << yaml;
    EXPECT_EQ(cfg.jwt.token.secret, "") << yaml;
    EXPECT_EQ(cfg.s3.GetHostURL(), "") << yaml;
  }
}

TEST(ParseConfig, AuthLimitsDefaultToTheEmailBrakeOnly) {
  struct Case {
    const char* name;
    const char* yaml;
    int per_email;
    int per_address;
    int sign_ups;
  };
  // Leaving the e-mail limit out gives 10 while writing 0 gives 0, so the default has to be in
  // place before the file is read and cannot be filled in afterwards for a zero. The quoted "20"
  // shows that the loose number conversion applies here too.
  const std::vector<Case> cases = {
      {"absent", "", 10, 0, 0},
      {"empty section", "auth:\n", 10, 0, 0},
      {"all set", R"(
auth:
  failed-sign-ins-per-email-per-minute: 5
  failed-sign-ins-per-address-per-minute: 100
  sign-ups-per-address-per-hour: "20"
)",
       5, 100, 20},
      {"turned off", "AUTH: {Failed-Sign-Ins-Per-Email-Per-Minute: 0}", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const config::AuthLimits limits = MustParse(c.yaml).auth_limits;
    EXPECT_EQ(limits.failed_sign_ins_per_email_per_minute, c.per_email);
    EXPECT_EQ(limits.failed_sign_ins_per_address_per_minute, c.per_address);
    EXPECT_EQ(limits.sign_ups_per_address_per_hour, c.sign_ups);
  }
}

TEST(ParseConfig, NegativeAuthLimitsAreRefused) {
  // Tries one key at a time, so each limit needs its own check.
  for (const char* key :
       {"failed-sign-ins-per-email-per-minute", "failed-sign-ins-per-address-per-minute",
        "sign-ups-per-address-per-hour"}) {
    SCOPED_TRACE(key);
    const util::Result<config::Config> parsed =
        config::ParseConfig("auth: {" + std::string(key) + ": -1}");
    ASSERT_FALSE(parsed.ok());
    // The whole message is compared, including the key as written. Negative numbers are not
    // refused in general: an expires-ttl of -5 is accepted above.
    EXPECT_EQ(parsed.error().message,
              "failed to unmarshal config: '" + std::string(key) + "' must not be negative");
  }
}

TEST(ParseConfig, MalformedYamlIsAReadError) {
  // An unclosed list, indentation that matches no open block, and an unclosed quote: the parser
  // fails before any key is looked at.
  for (const char* yaml :
       {"server: [1, 2", "server:\n  port: 1\n bad-indent: 2\n", "a: 'unclosed"}) {
    const util::Result<config::Config> parsed = config::ParseConfig(yaml);
    ASSERT_FALSE(parsed.ok()) << yaml;
    EXPECT_THAT(parsed.error().message, StartsWith("failed to read config file: ")) << yaml;
  }
}

TEST(ConfigAccessors, AuthHoldsSecretAndLifetime) {
  const config::Config cfg = MustParse("jwt:\n  token:\n    secret: abc\n    expires-ttl: 30\n");
  const config::AuthConfig auth = cfg.Auth();
  EXPECT_EQ(auth.AccessTokenSecret(), "abc");
  // The accessor reads the clock itself, so its result is bracketed by readings taken before and
  // after. It must lie 30 minutes past some moment between them, which also fixes the unit of
  // expires-ttl as minutes.
  const auto before = std::chrono::system_clock::now();
  const auto expires = auth.AccessTokenExpiresDate();
  const auto after = std::chrono::system_clock::now();
  EXPECT_GE(expires, before + std::chrono::minutes(30));
  EXPECT_LE(expires, after + std::chrono::minutes(30));
}

TEST(ModeFromEnv, OnlyTheThreeExactModesAreKept) {
  // A null pointer is what getenv gives for an unset variable. Letter case and spaces are
  // significant, so "LOCAL" and " local" fall back to development like any unknown word.
  const struct {
    const char* env;
    const char* mode;
  } cases[] = {
      {nullptr, "development"},
      {"", "development"},
      {"Production", "development"},
      {"staging", "development"},
      {"LOCAL", "development"},
      {" local", "development"},
      {"local", "local"},
      {"development", "development"},
      {"production", "production"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(config::ModeFromEnv(c.env), c.mode) << (c.env ? c.env : "(unset)");
  }
}

// Gives each test its own empty directory under /tmp, so files from one test cannot be found by
// another, and removes it with all its contents afterwards.
class LoadConfigFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the six X characters, so this must be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/pos-config-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Write(const std::string& name, const std::string& content) const {
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the test loads it.
    std::ofstream(dir_ / name) << content;
  }
  // Paths are passed without an extension; the loader tries .yaml and .yml itself.
  std::string Base(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(LoadConfigFileTest, PrefersYamlThenYml) {
  // Each file has a different port, so the port read back tells which file was loaded.
  Write("local.yaml", "server: {port: 1111}\n");
  Write("local.yml", "server: {port: 2222}\n");
  Write("production.yml", "server: {port: 3333}\n");

  const util::Result<config::Config> both = config::LoadConfigFile(Base("local"));
  ASSERT_TRUE(both.ok()) << both.error().message;
  EXPECT_EQ(both->Port(), "1111");

  // No production.yaml exists, so the loader has to move on to the second extension.
  const util::Result<config::Config> only_yml = config::LoadConfigFile(Base("production"));
  ASSERT_TRUE(only_yml.ok()) << only_yml.error().message;
  EXPECT_EQ(only_yml->Port(), "3333");
}

TEST_F(LoadConfigFileTest, MissingFileIsAReadError) {
  // The directory is still empty, so neither extension is found.
  const util::Result<config::Config> missing = config::LoadConfigFile(Base("development"));
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error().message, StartsWith("failed to read config file: "));
}

TEST_F(LoadConfigFileTest, ADirectoryIsNotAConfigFile) {
  // The directory carries the preferred name. The loader must pass over it and go on to local.yml,
  // where a mere check that the path exists would stop at it.
  std::filesystem::create_directory(dir_ / "local.yaml");
  Write("local.yml", "server: {port: 4444}\n");
  const util::Result<config::Config> loaded = config::LoadConfigFile(Base("local"));
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_EQ(loaded->Port(), "4444");

  // With no .yml beside it, the result is the same error as for a missing file.
  std::filesystem::create_directory(dir_ / "staging.yaml");
  const util::Result<config::Config> only_dir = config::LoadConfigFile(Base("staging"));
  ASSERT_FALSE(only_dir.ok());
  EXPECT_THAT(only_dir.error().message, StartsWith("failed to read config file: "));
}

TEST_F(LoadConfigFileTest, BadContentIsAnError) {
  // A syntax error in a file that does exist shares the prefix of a missing file.
  Write("broken.yaml", "server: [1, 2\n");
  const util::Result<config::Config> broken = config::LoadConfigFile(Base("broken"));
  ASSERT_FALSE(broken.ok());
  EXPECT_THAT(broken.error().message, StartsWith("failed to read config file: "));

  // Well-formed YAML with a word where a number belongs, so the failure comes from decoding and
  // has the other prefix.
  Write("badint.yaml", "jwt: {token: {expires-ttl: soon}}\n");
  const util::Result<config::Config> bad_int = config::LoadConfigFile(Base("badint"));
  ASSERT_FALSE(bad_int.ok());
  EXPECT_THAT(bad_int.error().message, StartsWith("failed to unmarshal config: "));
}

// Takes its arguments in the order in which DSN writes them, which keeps the tables below easy to
// compare with the expected strings.
config::Database Db(std::string host, std::string port, std::string db, std::string user,
                    std::string password, std::string ssl_mode) {
  config::Database database;
  database.host = std::move(host);
  database.port = std::move(port);
  database.db = std::move(db);
  database.username = std::move(user);
  database.password = std::move(password);
  database.ssl_mode = std::move(ssl_mode);
  return database;
}

// What libpq itself reads out of a connection string.
std::map<std::string, std::string> ParseConninfo(const std::string& dsn) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(dsn.c_str(), &error);
  std::map<std::string, std::string> values;
  // libpq returns null for a string it cannot parse and puts the reason in error. The failure is
  // recorded here and an empty map returned.
  if (options == nullptr) {
    ADD_FAILURE() << "libpq rejects " << dsn << ": " << (error ? error : "?");
    // The message was allocated by libpq, so PQfreemem has to release it; a null pointer is
    // accepted.
    PQfreemem(error);
    return values;
  }
  // The array ends with an entry whose keyword is null. Options that were not set have a null val
  // and are left out of the map.
  for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
    if (option->val != nullptr) values[option->keyword] = option->val;
  }
  // The map holds copies of the strings, so the options can be released before it is returned.
  PQconninfoFree(options);
  return values;
}

TEST(DatabaseDSN, QuotesEveryValueInFixedOrder) {
  const config::Database db =
      Db("127.0.0.1", "5432", "pos", "pos_user", "pw with space 'and' quote", "disable");
  // Quotes keep the spaces inside a value, and a quote within the password is written as a
  // backslash and a quote. The time zone option comes last and does not depend on the
  // configuration.
  EXPECT_EQ(db.DSN(),
            "host='127.0.0.1' port='5432' dbname='pos' user='pos_user' "
            "password='pw with space \\'and\\' quote' sslmode='disable' options='-c TimeZone=UTC'");
}

TEST(DatabaseDSN, LibpqReadsBackTheExactValues) {
  // The round trip checks the escaping against libpq's own parser rather than a fixed text. The
  // passwords hold what could end or split a value early: quotes, spaces, equals signs, and
  // backslashes both before a quote and at the end.
  const struct {
    const char* name;
    config::Database db;
  } cases[] = {
      {"quotes and spaces",
       Db("db host", "5432", "my db", "u'ser", "pw with space 'and' quote", "disable")},
      {"backslashes", Db("h", "1", "d", "u", "back\\slash\\' mix\\\\", "require")},
      {"equals and empty-looking", Db("h", "1", "d", "u", "a=b c= ''", "prefer")},
  };
  for (const auto& c : cases) {
    const std::map<std::string, std::string> values = ParseConninfo(c.db.DSN());
    // at() throws when the key is absent, so a value dropped from the string also fails the test.
    EXPECT_EQ(values.at("host"), c.db.host) << c.name;
    EXPECT_EQ(values.at("port"), c.db.port) << c.name;
    EXPECT_EQ(values.at("dbname"), c.db.db) << c.name;
    EXPECT_EQ(values.at("user"), c.db.username) << c.name;
    EXPECT_EQ(values.at("password"), c.db.password) << c.name;
    EXPECT_EQ(values.at("sslmode"), c.db.ssl_mode) << c.name;
    EXPECT_EQ(values.at("options"), "-c TimeZone=UTC") << c.name;
  }
}

TEST(DatabaseDSN, EmptyValuesAreLeftOut) {
  // An empty value is omitted along with its keyword, which leaves libpq free to apply its own
  // default. The options entry remains even when nothing else is set. In the last case the
  // password a\b is written with its backslash doubled.
  const struct {
    const char* name;
    config::Database db;
    const char* dsn;
  } cases[] = {
      {"nothing set", Db("", "", "", "", "", ""), "options='-c TimeZone=UTC'"},
      {"host only", Db("localhost", "", "", "", "", ""),
       "host='localhost' options='-c TimeZone=UTC'"},
      {"no password, no ssl mode", Db("h", "5432", "d", "u", "", ""),
       "host='h' port='5432' dbname='d' user='u' options='-c TimeZone=UTC'"},
      {"backslash escaped", Db("", "", "", "", "a\\b", ""),
       "password='a\\\\b' options='-c TimeZone=UTC'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.db.DSN(), c.dsn) << c.name;
  }
}

}  // namespace
