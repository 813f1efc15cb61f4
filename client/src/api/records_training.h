#pragma once
// The server's training records, read by json::from_text<T>. Time stamps are kept as the plain
// integers the server sends. JSON values are kept as sent (json::RawValue); those a table shows
// carry the head of their cell's text, made when the reply is read (api::ShownValue).

#include <cstdint>
#include <optional>
#include <string>

#include "api/records_shown.h"
#include "json/raw.h"
#include "json/record.h"

namespace quarndesk::api {

struct DatasetRecord {
  std::string id;
  std::string name;
  json::RawValue spec;
  std::string status;  // text here, a JSON value in the two records below
  int64_t created_at = 0;
  int64_t updated_at = 0;
};

struct TrainingJobRecord {
  std::string id;
  std::string dataset_id;
  std::string model_name;
  ShownValue purpose;  // required; null is a value
  ShownValue status;   // required; null is a value
  json::RawValue hyperparameters;
  std::optional<json::RawValue> metrics;  // null and absent give nothing
  std::optional<std::string> error;
  int64_t created_at = 0;
  int64_t updated_at = 0;
};

struct ModelVersionRecord {
  std::string id;
  std::string model_name;
  json::RawValue purpose;
  std::string version;  // a JSON string, not a number
  ShownValue status;
  std::string artifact_path;
  std::string dataset_id;
  std::string training_job_id;
  json::RawValue metrics;  // defaulted: null and absent both give null
  int64_t created_at = 0;
  std::optional<int64_t> activated_at;
};

struct ModelCatalog {
  json::RawValue features;
  json::RawValue targets;
};

}  // namespace quarndesk::api

template <>
struct json::Record<quarndesk::api::DatasetRecord> {
  using T = quarndesk::api::DatasetRecord;
  static constexpr std::string_view name = "DatasetRecord";
  static constexpr auto fields = std::tuple(
      required("id", &T::id),
      required("name", &T::name),
      defaulted("spec", &T::spec),
      required("status", &T::status),
      required("created_at", &T::created_at),
      required("updated_at", &T::updated_at));
};

template <>
struct json::Record<quarndesk::api::TrainingJobRecord> {
  using T = quarndesk::api::TrainingJobRecord;
  static constexpr std::string_view name = "TrainingJobRecord";
  static constexpr auto fields = std::tuple(
      required("id", &T::id),
      required("dataset_id", &T::dataset_id),
      required("model_name", &T::model_name),
      required("purpose", &T::purpose),
      required("status", &T::status),
      defaulted("hyperparameters", &T::hyperparameters),
      optional("metrics", &T::metrics),
      optional("error", &T::error),
      required("created_at", &T::created_at),
      required("updated_at", &T::updated_at));
};

template <>
struct json::Record<quarndesk::api::ModelVersionRecord> {
  using T = quarndesk::api::ModelVersionRecord;
  static constexpr std::string_view name = "ModelVersionRecord";
  static constexpr auto fields = std::tuple(
      required("id", &T::id),
      required("model_name", &T::model_name),
      required("purpose", &T::purpose),
      required("version", &T::version),
      required("status", &T::status),
      required("artifact_path", &T::artifact_path),
      required("dataset_id", &T::dataset_id),
      required("training_job_id", &T::training_job_id),
      defaulted("metrics", &T::metrics),
      required("created_at", &T::created_at),
      optional("activated_at", &T::activated_at));
};

template <>
struct json::Record<quarndesk::api::ModelCatalog> {
  using T = quarndesk::api::ModelCatalog;
  static constexpr std::string_view name = "ModelCatalog";
  static constexpr auto fields = std::tuple(
      required("features", &T::features),
      required("targets", &T::targets));
};
