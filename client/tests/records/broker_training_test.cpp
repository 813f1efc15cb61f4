/*
 * Checks which JSON texts read as the broker and training records and the exact error the others
 * give. Each table goes through check_table, which compares messages and drops the value read, so
 * read_ok then reads chosen texts again to look at the fields, above all those left out or null.
 * Records are tried both as objects and as arrays of their fields in order. For a short array, the
 * length in the error is the zero-based position of the first missing field that has no default,
 * which can be larger than the number of elements sent.
 */
#include <gtest/gtest.h>

#include "api/records.h"
#include "check.h"
#include "json/write.h"

namespace {

using namespace quarndesk::api;
using records_test::Case;
using records_test::check_table;
using records_test::read_ok;

// In an object is_valid may be left out but may not be null. As an array the record needs its
// first two positions, the second of which accepts null; the last two fall back to their defaults.
TEST(KiteStatus, Table) {
  const Case cases[] = {
      {"only connected", R"({"connected":true})", ""},
      {"is_valid null", R"({"connected":true,"is_valid":null})", "invalid type: null, expected a boolean"},
      {"connected missing", R"({"is_valid":true})", "missing field `connected`"},
      {"array of two", "[true,null]", ""},
      {"array of one", "[true]", "invalid length 1, expected struct KiteStatus with 4 elements"},
  };
  check_table<KiteStatus>(cases);
  auto k = read_ok<KiteStatus>("[false,null]");
  EXPECT_FALSE(k.connected);
  EXPECT_EQ(k.kite_username, std::nullopt);
  EXPECT_EQ(k.access_token_masked, "");
  EXPECT_FALSE(k.is_valid);
}

// A single element reports length 2, not 1: position 1 may be left out, so position 2 is the first
// one missed. Three elements stop at position 3, and with four only the last field is left to its
// default.
TEST(ShoonyaStatus, Table) {
  const Case cases[] = {
      {"only connected", R"({"connected":true})", ""},
      {"connected missing", R"({"is_valid":true})", "missing field `connected`"},
      {"array of one", "[true]", "invalid length 2, expected struct ShoonyaStatus with 5 elements"},
      {"array of three", "[true,false,null]", "invalid length 3, expected struct ShoonyaStatus with 5 elements"},
      {"array of four", "[true,false,null,null]", ""},
      {"array of five", R"([true,true,"u","a","***"])", ""},
  };
  check_table<ShoonyaStatus>(cases);
  auto s = read_ok<ShoonyaStatus>("[true,false,null,null]");
  EXPECT_TRUE(s.connected);
  EXPECT_EQ(s.uid, std::nullopt);
  EXPECT_EQ(s.access_token_masked, "");
  // The last field is read through a clone, so the copy has to carry it over as well.
  EXPECT_EQ(read_ok<ShoonyaStatus>(R"([true,true,"u","a","***"])").clone().access_token_masked, "***");
}

TEST(Brokers, Table) {
  // An object may leave out has_access_token, yet an array must hold its position, if only with
  // null: two elements fail at position 2.
  const Case account_cases[] = {
      {"token unknown", R"({"username":"a","is_default":true})", ""},
      {"is_default missing", R"({"username":"a"})", "missing field `is_default`"},
      {"array needs position 2", R"(["a",true])", "invalid length 2, expected struct BrokerAccount with 3 elements"},
  };
  check_table<BrokerAccount>(account_cases);
  EXPECT_EQ(read_ok<BrokerAccount>(R"(["a",false,null])").has_access_token, std::nullopt);

  const Case broker_cases[] = {
      {"no accounts", R"({"broker":"kite","accounts":[]})", ""},
      {"accounts null", R"({"broker":"kite","accounts":null})", "invalid type: null, expected a sequence"},
  };
  check_table<BrokerAccounts>(broker_cases);
  // The second account lacks its username, and the error comes up through both lists in the same
  // words as for a lone record.
  EXPECT_EQ(records_test::message_of<std::vector<BrokerAccounts>>(
                R"([{"broker":"kite","accounts":[{"username":"a","is_default":true},{"is_default":false}]}])"),
            "missing field `username`");

  const Case login_cases[] = {
      {"all three", R"({"broker":"kite","account":"a","login_url":"https://x"})", ""},
      {"account missing", R"({"broker":"kite","login_url":"https://x"})", "missing field `account`"},
  };
  check_table<LoginUrl>(login_cases);
}

TEST(Training, Tables) {
  // Times must be JSON integers: a fraction is refused, not rounded, and digits in quotes are not
  // converted. In the array of two, position 2 (spec) has a default, so the error names position
  // 3.
  const Case dataset_cases[] = {
      {"without spec", R"({"id":"d","name":"n","status":"ready","created_at":1700000000000,"updated_at":1})", ""},
      {"without status", R"({"id":"d","name":"n","created_at":1,"updated_at":1})", "missing field `status`"},
      {"empty object", "{}", "missing field `id`"},
      {"fractional time", R"({"id":"d","name":"n","status":"s","created_at":1700000000000.5,"updated_at":1})", "invalid type: floating point `1700000000000.5`, expected i64"},
      {"time as text", R"({"id":"d","name":"n","status":"s","created_at":"1700000000000","updated_at":1})", "invalid type: string \"1700000000000\", expected i64"},
      {"unknown key", R"({"id":"d","owner":{"x":[1]},"name":"n","status":"s","created_at":1,"updated_at":1})", ""},
      {"array of two", R"(["d","n"])", "invalid length 3, expected struct DatasetRecord with 6 elements"},
  };
  check_table<DatasetRecord>(dataset_cases);
  EXPECT_TRUE(read_ok<DatasetRecord>(R"({"id":"d","name":"n","status":"s","created_at":1,"updated_at":1})").spec.is_null());

  // Left without its closing brace so that a use can end the object at once or append more members
  // first.
  const std::string job = R"({"id":"j","dataset_id":"d","model_name":"m","purpose":null,"status":{"failed":"out of memory"},"created_at":1,"updated_at":2)";
  // A null purpose counts as present, while a missing one is an error. Five elements report length
  // 6 because position 5, the hyperparameters, has a default and position 6, the metrics, must be
  // there in an array.
  const Case job_cases[] = {
      {"purpose null", job + "}", ""},
      {"purpose missing", R"({"id":"j","dataset_id":"d","model_name":"m","status":"s","created_at":1,"updated_at":2})", "missing field `purpose`"},
      {"array of five", R"(["j","d","m",null,"s"])", "invalid length 6, expected struct TrainingJobRecord with 10 elements"},
  };
  check_table<TrainingJobRecord>(job_cases);
  auto j = read_ok<TrainingJobRecord>(job + R"(,"metrics":null})");
  // Null is kept in different ways: purpose holds a JSON null and shows it as text, metrics
  // becomes an empty optional, and the absent hyperparameters read as a JSON null.
  EXPECT_TRUE(j.purpose.value.is_null());
  EXPECT_EQ(j.purpose.text, "null");
  EXPECT_EQ(j.status.value.text(), R"({"failed":"out of memory"})");
  EXPECT_EQ(j.status.text, "failed") << "an object of one member shows its key";
  EXPECT_EQ(j.metrics, std::nullopt);
  EXPECT_EQ(j.error, std::nullopt);
  EXPECT_TRUE(j.hyperparameters.is_null());
  EXPECT_EQ(read_ok<TrainingJobRecord>(job + R"(,"metrics":{"loss":0.1}})").metrics->text(), R"({"loss":0.1})");

  // Ends in a comma, so each use must add the version, which the rows vary, and the closing brace.
  const std::string model = R"({"id":"v","model_name":"m","purpose":"p","status":"active","artifact_path":"a","dataset_id":"d","training_job_id":"j","created_at":1,)";
  // Eight elements report length 9: position 8, the metrics, has a default, and position 9 does
  // not.
  const Case model_cases[] = {
      {"version as text", model + R"("version":"3"})", ""},
      {"version as number", model + R"("version":3})", "invalid type: integer `3`, expected a string"},
      {"activated_at null", model + R"("version":"3","activated_at":null})", ""},
      {"array of eight", R"(["v","m","p","3","s","a","d","j"])", "invalid length 9, expected struct ModelVersionRecord with 11 elements"},
  };
  check_table<ModelVersionRecord>(model_cases);
  auto m = read_ok<ModelVersionRecord>(model + R"("version":"3"})");
  EXPECT_TRUE(m.metrics.is_null());
  EXPECT_EQ(m.activated_at, std::nullopt);

  // The key targets has to be there even when its value is null.
  const Case catalog_cases[] = {
      {"targets null", R"({"features":[],"targets":null})", ""},
      {"targets missing", R"({"features":[]})", "missing field `targets`"},
      {"array of one", "[[]]", "invalid length 1, expected struct ModelCatalog with 2 elements"},
  };
  check_table<ModelCatalog>(catalog_cases);
}

}  // namespace
