/*
 * Formats analytics events and delivers them either to a file or to memory. In the file sender,
 * SendEvent takes the time from its clock, AttributionLine builds the JSON text and AppendJsonLine
 * puts it on disk, reopening the file for each event. A failure travels back as false plus an
 * error text, and ends as a counter and a stderr line, so callers of SendEvent learn nothing of
 * it. The service creates the memory sender on first use when none is installed.
 */
#include "engine/platform/attribution.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/platform/settings.h"

namespace bf {

std::string AttributionEventsPath(const std::string& dataDir) { return dataDir + "/events.jsonl"; }

void RegisterAttributionSettings() {
  Settings::Register({"attribution.dev_key", SettingType::String, "",
                      "developer key of the attribution SDK", true});
}

// An empty devKey leaves a key set earlier through SetDevKey in place.
void AttributionSdk::Start(const std::string& devKey, const std::string& callbackObject) {
  if (!devKey.empty()) devKey_ = devKey;
  callbackObject_ = callbackObject;
  started_ = true;
}

std::string AttributionLine(std::chrono::system_clock::time_point time, const std::string& name,
                            const AttributionParams& params) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
  // Division truncates toward zero, so times before 1970 need one second less: -1500 ms gives -1 -
  // 1 = -2 seconds, and the stamp's milliseconds become 500.
  const std::time_t secs = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(((ms % 1000) + 1000) % 1000));
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["time"] = stamp;
  line["name"] = name;
  nlohmann::ordered_json p = nlohmann::ordered_json::object();
  // Assigning by key makes a repeated name overwrite its earlier value.
  for (const auto& [k, v] : params) p[k] = v;
  line["parameters"] = std::move(p);
  // A text that is not UTF-8 is written with replacement characters, never dropped.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool AppendJsonLine(const std::string& path, const std::string& line, std::string& error) {
  // A link in its place would send the events outside the data folder: never followed.
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  std::string out;
  out.reserve(line.size() + 2);
  struct stat st{};
  // Reading the last byte is why the file is opened for reading too; an empty file has none and
  // needs no extra newline.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') out += '\n';  // close a torn line
  }
  out += line;
  out += '\n';
  // One write; only a short write (a full disk) goes round again, and the next event starts
  // on a fresh line if even that fails.
  size_t done = 0;
  bool ok = true;
  while (done < out.size()) {
    ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? std::strerror(errno) : "nothing was written";
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // A close error counts only if the writes succeeded, so the first error is the one reported.
  if (::close(fd) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  return ok;
}

FileAttributionSdk::FileAttributionSdk(std::string path, Clock clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

void FileAttributionSdk::SendEvent(const std::string& name, const AttributionParams& params) {
  std::string error;
  if (AppendJsonLine(path_, AttributionLine(clock_(), name, params), error)) return;
  ++failed_;
  std::fprintf(stderr, "attribution: event \"%s\" not written to \"%s\": %s\n", name.c_str(), path_.c_str(),
               error.c_str());
}

void MemoryAttributionSdk::SendEvent(const std::string& name, const AttributionParams& params) {
  // Dropping over half at once keeps the costly front erase rare: at 10000 events 5001 go and 4999
  // stay. The + 1 makes a limit of 1 work, and a limit of 0 means no cap.
  if (limit > 0 && events.size() >= limit) events.erase(events.begin(), events.begin() + events.size() / 2 + 1);
  events.push_back({name, params});
}

int MemoryAttributionSdk::Count(const std::string& name) const {
  int n = 0;
  for (const Sent& e : events)
    if (e.name == name) ++n;
  return n;
}

AttributionSdk& AttributionService::sdk() {
  if (!sdk_) sdk_ = std::make_unique<MemoryAttributionSdk>();
  return *sdk_;
}

}  // namespace bf
