// Whatever lies in the saved accounts file, in a protected password or in the key file reads to
// what it holds or to nothing, never a crash, and never a password that was not made for its
// entry with this key. The first byte picks what the rest is:
//   0  the accounts file: decoded and written back, then loaded from a HOME of its own as at
//      start-up (folder, file and key read as the client reads them)
//   1  a stored password: the Base64 and AES-GCM envelope after "prot2:", and the input as a
//      plain password through protect and back
//   2  the key file's bytes
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "api/accounts.h"
#include "api/base64.h"
#include "api/secret.h"
#include "base/fatal.h"

namespace {

namespace fs = std::filesystem;
using namespace quarndesk::api;
using namespace quarndesk::api::accounts;

const std::string kKey(32, 'k');
const secret::Binding kMine{"http://h:8090", "u"};

// A HOME of this process's own, with a key in place; plain bytes, so the removal at exit
// outlives every object.
char g_home[] = "/tmp/accounts-fuzz-XXXXXX";

const fs::path& home() {
  static const fs::path dir = [] {
    if (!::mkdtemp(g_home)) base::fatal("accounts_fuzz: no temporary folder");
    ::setenv("HOME", g_home, 1);
    fs::create_directories(fs::path(g_home) / ".quarn");
    std::ofstream(fs::path(g_home) / ".quarn" / "key", std::ios::binary) << kKey;
    std::atexit([] { fs::remove_all(g_home); });
    return fs::path(g_home);
  }();
  return dir;
}

bool gives(const base::Result<std::string>& r, std::string_view want) { return r && *r == want; }

void write_file(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void accounts_file(std::string_view text) {
  auto file = read_accounts_text(text);
  if (file) {
    for (const Account& a : file->accounts) {
      auto plain = saved_password(a, kKey);
      if (!secret::is_protected(a.password) && plain != a.password)
        base::fatal("accounts_fuzz: a plain password not taken as it stands");
    }
    auto written = write_accounts_text(*file);
    if (written) {
      // The writer always writes "active" as a text: none comes back as "".
      auto again = read_accounts_text(*written);
      if (!again || again->accounts != file->accounts || again->active != file->active.value_or(""))
        base::fatal("accounts_fuzz: a written file does not read back");
    } else if (written.error() != "account text is not valid UTF-8") {
      base::fatal("accounts_fuzz: a file that cannot be written");
    }
  } else if (file.error().empty()) {
    base::fatal("accounts_fuzz: an unreadable file without a reason");
  }

  write_file(home() / ".quarn" / "accounts.json", text);
  auto active = load_active_account();
  if (active) {
    if (!file || !file->active) base::fatal("accounts_fuzz: an account from a file that does not decode");
    if (url_has_credentials(active->url)) base::fatal("accounts_fuzz: a url with credentials was restored");
    if (secret::is_protected(active->password)) base::fatal("accounts_fuzz: a password restored still protected");
  }
}

void stored_password(std::string_view bytes) {
  const std::string stored = std::string(secret::kPrefix) + std::string(bytes);
  // A value that decrypts here (one this key made for this entry) decrypts nowhere else.
  if (secret::unprotect(stored, kKey, kMine) &&
      (secret::unprotect(stored, kKey, {kMine.url, "v"}) || secret::unprotect(stored, std::string(32, 'j'), kMine)))
    base::fatal("accounts_fuzz: a value decrypted for another entry or key");
  if (auto raw = base64_decode(bytes); raw && base64_encode(*raw) != bytes)
    base::fatal("accounts_fuzz: two encodings of the same bytes");
  if (!gives(base64_decode(base64_encode(bytes)), bytes))
    base::fatal("accounts_fuzz: an encoding that does not decode to its bytes");

  auto sealed = secret::protect(bytes, kKey, kMine);
  if (!sealed) base::fatal("accounts_fuzz: a password that cannot be protected");
  if (!gives(secret::unprotect(*sealed, kKey, kMine), bytes))
    base::fatal("accounts_fuzz: a protected password does not come back");
  if (secret::unprotect(*sealed, kKey, {kMine.url, "v"})) base::fatal("accounts_fuzz: a value decrypted for another entry");
}

void key_file(std::string_view bytes) {
  const fs::path dir = home() / "keys";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path path = dir / "key";
  write_file(path, bytes);
  ::chmod(path.c_str(), 0644);

  auto key = secret::load_key(path);
  if (static_cast<bool>(key) != (bytes.size() == 32) || (key && *key != bytes))
    base::fatal("accounts_fuzz: a key read other than it was written");
  auto made = secret::load_or_create_key(path);
  if (!made || made->size() != 32 || (bytes.size() == 32 && *made != bytes))
    base::fatal("accounts_fuzz: no usable key after a damaged one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  (void)home();
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: accounts_file(rest); break;
    case 1: stored_password(rest); break;
    default: key_file(rest); break;
  }
  return 0;
}
