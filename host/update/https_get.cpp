// libcurl behind one GET.
#include "https_get.h"

#include <mutex>
#include <strings.h>

#include <curl/curl.h>

namespace tivra::update {
namespace {

// Performs one blocking GET through libcurl and gives back status and body, or an error text.
// httpsGet sets up an easy handle and a header list; curl then passes the body piece by piece to
// onData, which appends it to the response through the Sink. The Sink also carries the reason for
// an abort back to httpsGet, because curl itself would report just a write error. An HTTP error
// status such as 404 is still a successful result here, so callers must look at status themselves.
struct Sink {
  std::string* body;
  uint64_t limit;
  bool tooLarge = false;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  // The total is tested before appending, so body never exceeds limit and a body of exactly limit
  // bytes passes. With 1048000 bytes held and a limit of 1048576, a piece of 1000 is refused.
  if (sink->body->size() + n > sink->limit) {
    sink->tooLarge = true;
    return 0;  // makes curl abort the transfer
  }
  sink->body->append(data, n);
  return n;
}

bool hasHeader(const std::vector<Header>& headers, const char* name) {
  for (auto& h : headers)
    if (strcasecmp(h.first.c_str(), name) == 0) return true;
  return false;
}

}  // namespace

std::string bodyTooLargeText(uint64_t limit) {
  return "The response is larger than the limit of " + std::to_string(limit) + " bytes";
}

Result<HttpsResponse> httpsGet(const std::string& url, const std::vector<Header>& headers,
                                const std::string& accept, const HttpsOptions& options) {
  static std::once_flag once;
  // curl's global set-up has to be finished before the first handle is made, also when several
  // threads arrive here together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return Err{"could not start the HTTPS client"};

  HttpsResponse response;
  Sink sink{&response.body, options.maxBodyBytes};
  char error[CURL_ERROR_SIZE] = {0};
  curl_slist* list = nullptr;
  for (auto& h : headers) list = curl_slist_append(list, (h.first + ": " + h.second).c_str());
  if (!hasHeader(headers, "Accept")) list = curl_slist_append(list, ("Accept: " + accept).c_str());
  // The body runs to the end of the connection: an announced length that is missing or not a
  // number changes nothing, and the size cap guards the end.
  list = curl_slist_append(list, "Connection: close");

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.caFile) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile->c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);  // nothing but the given file is trusted
  }
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSecs);
  // Works together with the next option: a transfer that stays below 1 byte per second for the
  // whole stall time is aborted.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.stallTimeoutSecs);
  curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);

  CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);

  if (sink.tooLarge) return Err{bodyTooLargeText(options.maxBodyBytes)};
  // curl may leave error empty for some failures; the general text for the code then takes its
  // place.
  if (code != CURLE_OK) return Err{error[0] ? std::string(error) : std::string(curl_easy_strerror(code))};
  return response;
}

}  // namespace tivra::update
