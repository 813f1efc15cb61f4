#pragma once
// The server's broker records, read by json::from_text<T>.

#include <optional>
#include <string>
#include <vector>

#include "json/record.h"

namespace quarndesk::api {

// One account of a broker.
struct BrokerAccount {
  std::string username;
  bool is_default = false;
  std::optional<bool> has_access_token;  // true, false or unknown
};

// One broker and its accounts.
struct BrokerAccounts {
  std::string broker;
  std::vector<BrokerAccount> accounts;
};

// The server's connection to Kite.
struct KiteStatus {
  bool connected = false;
  std::optional<std::string> kite_username;
  std::string access_token_masked;  // only ever the masked form the server sends
  bool is_valid = false;

  KiteStatus clone() const { return *this; }
};

// The server's connection to Shoonya; its fields stand in another order than Kite's.
struct ShoonyaStatus {
  bool connected = false;
  bool is_valid = false;
  std::optional<std::string> uid;
  std::optional<std::string> actid;
  std::string access_token_masked;

  ShoonyaStatus clone() const { return *this; }
};

// A broker's login link; shown and copied, never opened by the client.
struct LoginUrl {
  std::string broker;
  std::string account;
  std::string login_url;
};

}  // namespace quarndesk::api

template <>
struct json::Record<quarndesk::api::BrokerAccount> {
  using T = quarndesk::api::BrokerAccount;
  static constexpr std::string_view name = "BrokerAccount";
  static constexpr auto fields = std::tuple(
      required("username", &T::username),
      required("is_default", &T::is_default),
      optional("has_access_token", &T::has_access_token));
};

template <>
struct json::Record<quarndesk::api::BrokerAccounts> {
  using T = quarndesk::api::BrokerAccounts;
  static constexpr std::string_view name = "BrokerAccounts";
  static constexpr auto fields = std::tuple(
      required("broker", &T::broker),
      required("accounts", &T::accounts));
};

template <>
struct json::Record<quarndesk::api::KiteStatus> {
  using T = quarndesk::api::KiteStatus;
  static constexpr std::string_view name = "KiteStatus";
  static constexpr auto fields = std::tuple(
      required("connected", &T::connected),
      optional("kite_username", &T::kite_username),
      defaulted("access_token_masked", &T::access_token_masked),
      defaulted("is_valid", &T::is_valid));
};

template <>
struct json::Record<quarndesk::api::ShoonyaStatus> {
  using T = quarndesk::api::ShoonyaStatus;
  static constexpr std::string_view name = "ShoonyaStatus";
  static constexpr auto fields = std::tuple(
      required("connected", &T::connected),
      defaulted("is_valid", &T::is_valid),
      optional("uid", &T::uid),
      optional("actid", &T::actid),
      defaulted("access_token_masked", &T::access_token_masked));
};

template <>
struct json::Record<quarndesk::api::LoginUrl> {
  using T = quarndesk::api::LoginUrl;
  static constexpr std::string_view name = "LoginUrl";
  static constexpr auto fields = std::tuple(
      required("broker", &T::broker),
      required("account", &T::account),
      required("login_url", &T::login_url));
};
