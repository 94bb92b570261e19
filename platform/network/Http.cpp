/*
 * Runs web requests on one libcurl multi handle, stepped once per frame. Start puts each operation
 * on the running list before checking it, so a request that cannot be set up also ends in Poll,
 * like the others. Poll moves the transfers on, during which libcurl calls OnBody and OnHeader to
 * fill the operation, then gives each ended or overdue one its outcome through Finish, which frees
 * the curl handles and takes it off the list. Completion callbacks run last, when the list is
 * settled. The running list holds a reference to each operation, which keeps valid the raw
 * pointers given to libcurl.
 */
#include "platform/network/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "platform/core/Console.h"
#include "platform/scene/Settings.h"

// The header declares the buffer without including curl.h, so its size is checked here; libcurl
// may write up to CURL_ERROR_SIZE bytes into it.
static_assert(CURL_ERROR_SIZE <= 256, "HttpOperation::curlError_ must hold CURL_ERROR_SIZE bytes");

namespace Platform {

namespace {

// ASCII only and independent of the locale, which is enough for header names.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Line ends are stripped only at the back, where libcurl's header lines carry their CR LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool HasHeader(const HttpRequest& r, std::string_view name) {
  return std::any_of(r.headers.begin(), r.headers.end(),
                     [&](const auto& h) { return EqualsNoCase(h.first, name); });
}

}  // namespace

const char* HttpMethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
  }
  // Reached only by a value outside the enum.
  return "GET";
}

// --- HttpOperation -------------------------------------------------------------

HttpOperation::~HttpOperation() { ReleaseTransfer(); }

// The map is ordered by exact name, so a lookup regardless of case has to scan it; the first match
// in key order is returned.
std::string HttpOperation::responseHeader(std::string_view name) const {
  for (const auto& [key, value] : headers_)
    if (EqualsNoCase(key, name)) return value;
  return {};
}

// The callback is cleared before Finish, so Poll has nothing to call. An operation that is already
// done is left as it is, and a callback due for it still runs.
void HttpOperation::Abort() {
  if (isDone()) return;
  onComplete_ = nullptr;
  Finish(HttpResult::Aborted, "Request aborted");
}

// The transfer is released while owner_ is still set, because ReleaseTransfer needs the owner's
// multi handle. Detach then hands back the list's reference, and keep holds this object alive
// until the function returns.
void HttpOperation::Finish(HttpResult result, std::string error) {
  result_ = result;
  error_ = std::move(error);
  ReleaseTransfer();
  // Last: taking it off the transport's list may drop the last reference to this.
  std::shared_ptr<HttpOperation> keep;
  if (owner_) keep = std::exchange(owner_, nullptr)->Detach(*this);
}

// The easy handle must leave the multi handle before it is cleaned up, and the header list is
// freed after it because libcurl does not copy that list. Both pointers are nulled, so a second
// call, such as the destructor's, does nothing.
void HttpOperation::ReleaseTransfer() {
  if (easy_) {
    if (owner_ && owner_->multi_) curl_multi_remove_handle(owner_->multi_, easy_);
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
  }
  if (requestHeaders_) {
    curl_slist_free_all(requestHeaders_);
    requestHeaders_ = nullptr;
  }
}

size_t HttpOperation::OnBody(char* data, size_t size, size_t count, void* self) {
  auto& op = *static_cast<HttpOperation*>(self);
  const size_t bytes = size * count;
  // Comparing with the room left avoids an overflow in the sum. With a limit of 10 and 7 bytes
  // held, 3 more fit exactly and 4 end the transfer.
  if (bytes > op.maxBodyBytes_ - op.body_.size()) {
    // Taking fewer bytes than offered makes libcurl end the transfer.
    op.bodyTooLarge_ = true;
    op.body_.clear();
    op.body_.shrink_to_fit();
    return 0;
  }
  op.body_.append(data, bytes);
  return bytes;
}

// libcurl calls this once per header line. The blank line that closes the headers is empty after
// trimming and matches neither branch.
size_t HttpOperation::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto& op = *static_cast<HttpOperation*>(self);
  std::string_view line = Trim(std::string_view(data, size * count));
  if (line.rfind("HTTP/", 0) == 0) {
    // A new reply begins (after an interim 100 Continue, say): keep only the last one's headers.
    op.headers_.clear();
    op.headers_["STATUS"] = std::string(line);
  } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
    // Only the first colon splits, so a value such as "10:30" stays whole.
    std::string name(Trim(line.substr(0, colon)));
    std::string value(Trim(line.substr(colon + 1)));
    auto [it, added] = op.headers_.try_emplace(name, value);
    // Two lines "X-A: 1" and "X-A: 2" are stored as "1, 2".
    if (!added) it->second += ", " + value;
  }
  // The untrimmed size must be returned; any other count makes libcurl end the transfer.
  return size * count;
}

// --- Http ----------------------------------------------------------------------

Http::Http() {
  // A function-local static, so libcurl's global set-up runs once per process however many engines
  // are made.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
  multi_ = curl_multi_init();
  const double limit = Settings::GetNumber("Http.MaxBodyBytes", static_cast<double>(kDefaultMaxBodyBytes));
  // Checked before the cast, since converting an out-of-range double is undefined. NaN fails both
  // comparisons and keeps the default too.
  if (limit >= 0.0 && limit < static_cast<double>(SIZE_MAX / 2))
    maxBodyBytes_ = static_cast<size_t>(limit);
  else
    Console::LogError("Http: the setting Http.MaxBodyBytes is out of range; the default limit applies");
}

Http::~Http() {
  // The engine is going away: end every transfer without calling back.
  auto running = std::move(running_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  running_.clear();
  for (auto& op : running) {
    op->onComplete_ = nullptr;
    // Needs owner_ to reach the multi handle, so owner_ is cleared only afterwards. All easy
    // handles are gone before curl_multi_cleanup below.
    op->ReleaseTransfer();
    op->owner_ = nullptr;
    op->result_ = HttpResult::Aborted;
    op->error_ = "Request aborted";
  }
  if (multi_) curl_multi_cleanup(multi_);
}

std::shared_ptr<HttpOperation> Http::Send(HttpRequest request,
                                          std::function<void(const HttpOperation&)> onComplete) {
  return Engine::Current().module<Http>().Start(std::move(request), std::move(onComplete));
}

std::shared_ptr<HttpOperation> Http::Start(HttpRequest request,
                                           std::function<void(const HttpOperation&)> onComplete) {
  auto op = std::make_shared<HttpOperation>(std::move(request));
  op->onComplete_ = std::move(onComplete);
  op->sentAtFrame_ = Engine::Current().time().frameCount;
  op->maxBodyBytes_ = maxBodyBytes_;
  op->owner_ = this;
  running_.push_back(op);
  SetIdle(false);

  const HttpRequest& r = op->request_;
  // Leaves the operation on the list without an easy handle and with the reason in curlError_;
  // Poll recognises that state and reports the reason as a network error.
  auto fail = [&](const char* why) {
    std::snprintf(op->curlError_.data(), op->curlError_.size(), "%s", why);
    op->ReleaseTransfer();
    return op;
  };

  // libcurl reads the address as a C string: a NUL would send it cut short.
  if (r.url.find('\0') != std::string::npos) return fail("Invalid request address");
  // A line break in a header would let the caller's data write headers of its own.
  for (const auto& [name, value] : r.headers)
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
        name.find(':') != std::string::npos)
      return fail("Invalid request header");

  CURL* easy = curl_easy_init();
  if (!multi_ || !easy) return fail("Cannot create the transfer");
  op->easy_ = easy;
  // Lets Poll get from a finished easy handle back to its operation.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, op.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, op->curlError_.data());
  // Keeps libcurl from using signals, which would act on the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
  // Only to the address given: web protocols only, no redirects, no proxy from the environment.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  // HTTP/1.1 keeps the "STATUS" line in the form callers read ("HTTP/1.1 200 OK").
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpOperation::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, op.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpOperation::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, op.get());

  curl_slist* list = nullptr;
  auto add = [&](const std::string& line) {
    // curl_slist_append returns null on failure and leaves the old list intact, so the old pointer
    // is kept and can still be freed.
    if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
  };
  if (r.method == HttpMethod::Get) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    // The body lives in the operation, which outlives the transfer.
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The explicit size lets the body contain NUL bytes; without it libcurl would measure it with
    // strlen.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
    // Changes only the method word; a PUT otherwise goes out by the POST path set up above.
    if (r.method == HttpMethod::Put) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
    if (!HasHeader(r, "Content-Type"))
      add(r.method == HttpMethod::Post ? "Content-Type: application/x-www-form-urlencoded"
                                       : "Content-Type: application/octet-stream");
    // No "Expect: 100-continue" round trip for larger bodies.
    if (!HasHeader(r, "Expect")) add("Expect:");
  }
  // "Name;" is libcurl's form for a header with an empty value ("Name:" would remove it).
  for (const auto& [name, value] : r.headers) add(value.empty() ? name + ";" : name + ": " + value);
  // Stored in the operation because libcurl reads the list during the transfer without copying it.
  op->requestHeaders_ = list;
  if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

  // Adding the handle sends nothing yet; the first curl_multi_perform in Poll starts the transfer.
  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return fail("Cannot start the transfer");
  return op;
}

std::shared_ptr<HttpOperation> Http::Detach(HttpOperation& op) {
  auto it = std::find_if(running_.begin(), running_.end(),
                         [&](const auto& p) { return p.get() == &op; });
  if (it == running_.end()) return nullptr;
  // Moved out before the erase, so that removing the entry cannot destroy the operation while its
  // own Finish is running.
  auto keep = std::move(*it);
  running_.erase(it);
  return keep;
}

void Http::OnFrame(FramePhase phase) {
  if (phase == FramePhase::Poll) Poll();
  // Checked after Poll, so a request sent from a completion callback keeps the module awake.
  SetIdle(running_.empty());  // until the next request
}

void Http::Poll() {
  if (running_.empty()) return;
  const FrameTime& time = Engine::Current().time();

  int active = 0;
  curl_multi_perform(multi_, &active);
  if (pollWaitMs_ > 0) {
    // Waits, within the budget, until some transfer has ended: a frame stepped
    // after the server answered then sees the whole answer.
    const auto transfers = std::count_if(running_.begin(), running_.end(), [](const auto& op) { return op->easy_; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(pollWaitMs_);
    // The two counts differ as soon as one transfer has ended: with three running, the loop stops
    // when active falls to 2. If one already ended in the first perform, there is no wait.
    while (active > 0 && active == transfers) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      // Returns early when a transfer has activity, so the time left is an upper bound.
      curl_multi_poll(multi_, nullptr, 0, static_cast<int>(left.count()), nullptr);
      curl_multi_perform(multi_, &active);
    }
  }

  // A request sent during this frame starts counting in the next one.
  for (auto& op : running_)
    if (time.frameCount > op->sentAtFrame_) op->elapsed_ += time.unscaledDeltaTime;

  // Completion is looked at before the clock: a reply that made it wins.
  std::vector<std::shared_ptr<HttpOperation>> finished;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // The result and status are read before Finish, because the message does not survive removal
    // of its easy handle.
    const CURLcode code = msg->data.result;
    char* self = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &self);
    auto it = std::find_if(running_.begin(), running_.end(),
                           [&](const auto& p) { return p.get() == reinterpret_cast<HttpOperation*>(self); });
    if (it == running_.end()) continue;
    // A copy of the pointer, since Finish erases the list entry that it refers to.
    auto op = *it;
    long status = 0;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
    op->statusCode_ = status;
    finished.push_back(op);
    // Tested before the curl code: the refused write also shows up there as an error, with a less
    // helpful text.
    if (op->bodyTooLarge_) {
      op->Finish(HttpResult::NetworkError,
                 "Reply body larger than the limit of " + std::to_string(op->maxBodyBytes_) + " bytes");
    } else if (code != CURLE_OK) {
      // libcurl may leave the buffer empty; the general text for the code is used then.
      const char* detail = op->curlError_[0] ? op->curlError_.data() : curl_easy_strerror(code);
      op->Finish(HttpResult::NetworkError, detail);
    } else if (status >= 400) {
      std::string line = op->responseHeader("STATUS");
      // Gives the full line, such as "HTTP/1.1 404 Not Found", or "HTTP 404" if no status line was
      // stored.
      op->Finish(HttpResult::HttpError, line.empty() ? "HTTP " + std::to_string(status) : line);
    } else {
      op->Finish(HttpResult::Success, "");
    }
  }

  // Walks a copy because Finish erases from running_.
  auto pending = running_;
  for (auto& op : pending) {
    if (op->isDone()) continue;
    if (!op->easy_) {
      finished.push_back(op);
      op->Finish(HttpResult::NetworkError, op->curlError_.data());
    } else if (op->request_.timeoutSeconds > 0.0f && op->elapsed_ > op->request_.timeoutSeconds) {
      finished.push_back(op);
      op->Finish(HttpResult::Timeout, "Request timeout");
    }
  }

  // Callbacks may send or abort requests here, as no loop over running_ is active and finished
  // keeps these operations alive.
  for (auto& op : finished) {
    // Moved to a local so that it runs once and its captures are freed after the call, even if
    // they hold the operation itself.
    auto callback = std::move(op->onComplete_);
    op->onComplete_ = nullptr;
    if (callback) Engine::Guard("HTTP completion", [&] { callback(*op); });
  }
}

// --- Form data -----------------------------------------------------------------

std::string EscapeFormData(std::string_view bytes) {
  static constexpr std::string_view kEscaped = "@\"`&;:<>=?'/\\!#%+$,{}|^[]";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // char may be signed; as unsigned, byte 0xE9 gives the table indexes 14 and 9, so "%e9".
    const auto b = static_cast<unsigned char>(ch);
    if (b == ' ') {
      out += "%20";
    } else if (b < 32 || b > 126 || kEscaped.find(ch) != std::string_view::npos) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace Platform
