#pragma once
// libcurl, opened when the first request or URL check needs it instead of when the program
// starts: with its TLS, HTTP/2, SSH, LDAP and Kerberos libraries it is some thirty shared
// objects, whose loading and linking at exec held back the first frame although no request is
// made before it. Opened once, never closed (detached workers may be inside it at exit).
//
//   load_curl()   opens and globally initialises libcurl once; later calls repeat the outcome
//   curl()        its functions, after load_curl() succeeded

#include <curl/curl.h>

#include "base/result.h"

namespace quarndesk::api {

#define QUARNDESK_CURL_FNS(X)                                                                                  \
  X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_pause) X(easy_strerror) \
  X(free) X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle) X(multi_info_read)       \
  X(multi_perform) X(multi_poll) X(slist_append) X(slist_free_all) X(url) X(url_cleanup) X(url_get)          \
  X(url_set) X(url_strerror)

// curl_easy_init is easy_init, and so on.
struct CurlLib {
#define QUARNDESK_CURL_FIELD(name) decltype(&::curl_##name) name = nullptr;
  QUARNDESK_CURL_FNS(QUARNDESK_CURL_FIELD)
#undef QUARNDESK_CURL_FIELD
};

// The failure says which library or function is missing, or that initialising failed.
base::Status load_curl();
const CurlLib& curl();

}  // namespace quarndesk::api
