/*
 * Desktop answers to what a game asks of a phone. Haptics, permissions and opened addresses are
 * recorded in the object, while language and model are worked out by static functions from the
 * environment, the firmware file or uname. Opening an address is the one path with a lasting
 * effect: it is checked, recorded, then handed to a child process whose pid stays in openers_
 * until ReapOpeners collects it. That happens on the next OpenURL, on an explicit call or in the
 * destructor.
 */
#include "engine/platform/device.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "build_info.h"
#include "engine/platform/paths.h"

// POSIX leaves this declaration to the program; it is passed on so the opener inherits the game's
// environment.
extern char** environ;

namespace bf {

namespace {

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which bytes above 0x7f can be
  // where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Whether program can be started, looked up on PATH as posix_spawnp would. Checked before
// spawning because a failed exec is not reported back everywhere.
bool Runnable(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  // The <= lets an empty last entry count. "/usr/bin:" has 9 characters, so the second round
  // starts at 9, finds nothing and tries ".", since an empty PATH entry means the current
  // directory.
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// Does not wait, so an opener that is still running cannot hold up shutdown.
Device::~Device() { ReapOpeners(false); }

void Device::Haptic(HapticKind kind) {
  // The enum value is the index, so a new HapticKind needs a larger hapticCounts_.
  ++hapticCounts_[static_cast<int>(kind)];
  if (onHaptic) onHaptic(kind);
}

std::string Device::AppVersion() { return BF_VERSION_TEXT; }
std::string Device::BundleIdentifier() { return BF_BUNDLE_ID; }

// "pt_BR.UTF-8" is cut to "pt_BR", then split into "pt" and "br", giving "Portuguese". Unlisted
// languages, including the "C" locale, give "English".
std::string Device::LanguageOfLocale(const std::string& locale) {
  // "ll_CC.codeset@modifier": the language, and the country where it decides the script.
  std::string s = locale.substr(0, locale.find_first_of(".@"));
  std::string lang = Lower(s.substr(0, s.find_first_of("_-")));
  std::string region;
  if (size_t sep = s.find_first_of("_-"); sep != std::string::npos) region = Lower(s.substr(sep + 1));
  // Chinese is the one language where the region matters; a bare "zh" counts as simplified.
  if (lang == "zh") {
    bool traditional = region == "tw" || region == "hk" || region == "mo" || region == "hant";
    return traditional ? "ChineseTraditional" : "ChineseSimplified";
  }
  static const std::unordered_map<std::string, const char*> names = {
      {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
      {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},
      {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},   {"fo", "Faroese"},
      {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},     {"el", "Greek"},
      {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},  {"is", "Icelandic"},
      {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},
      {"ko", "Korean"},     {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"nb", "Norwegian"},
      {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"},
      {"ro", "Romanian"},   {"ru", "Russian"},    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
      {"bs", "SerboCroatian"}, {"sk", "Slovak"},  {"sl", "Slovenian"},  {"es", "Spanish"},
      {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"},
      {"vi", "Vietnamese"}, {"hi", "Hindi"},
  };
  auto it = names.find(lang);
  return it == names.end() ? "English" : it->second;
}

std::string Device::SystemLanguage() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // The first variable that is not empty decides, even if it maps to nothing: LC_ALL=C gives
    // "English" although LANG may say "ko_KR".
    if (v && *v) return LanguageOfLocale(v);
  }
  return "English";
}

std::string Device::DeviceModelFrom(const std::string& productNamePath) {
  std::string name;
  if (ReadFile(productNamePath, name)) {
    // A file holding only whitespace counts as no name and falls through to uname.
    name = Trim(name);
    if (!name.empty()) return name;
  }
  utsname u{};
  if (uname(&u) == 0) return std::string(u.sysname) + " " + u.machine;
  return "Linux";
}

std::string Device::DeviceModel() { return DeviceModelFrom("/sys/devices/virtual/dmi/id/product_name"); }

bool Device::IsWebAddress(const std::string& address) {
  if (address.size() > 8192) return false;
  size_t colon = address.find("://");
  if (colon == std::string::npos) return false;
  std::string scheme = Lower(address.substr(0, colon));
  if (scheme != "http" && scheme != "https") return false;
  size_t hostStart = colon + 3;
  size_t hostEnd = address.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = address.size();
  if (hostEnd == hostStart) return false;
  // Spaces and control characters never belong in an address (and could split it apart).
  return std::none_of(address.begin(), address.end(), [](char c) {
    // Unsigned, so UTF-8 bytes from 0x80 up are not mistaken for control characters.
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

bool Device::OpenURL(const std::string& address) {
  ReapOpeners(false);
  if (!IsWebAddress(address)) {
    std::fprintf(stderr, "device: refused to open an address that is not an http or https one\n");
    return false;
  }
  // Recorded before the start is tried, so an address stays in the list even when the opener
  // fails.
  openedUrls_.push_back(address);
  if (headless) return true;
  // The address is one argument of the opener, never a shell command line.
  std::string program = urlOpener;
  // argv takes writable char pointers, hence the local copies.
  std::string arg = address;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns its error code instead of setting errno, so a program that isn't found is
  // given the matching ENOENT.
  int rc = Runnable(program) ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) : ENOENT;
  if (rc != 0) {
    std::fprintf(stderr, "device: cannot start %s: %s\n", program.c_str(), std::strerror(rc));
    return false;
  }
  openers_.push_back(pid);
  return true;
}

void Device::ReapOpeners(bool wait) {
  std::erase_if(openers_, [wait](int pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, wait ? 0 : WNOHANG);
    // A result of 0 means still running and keeps the pid for later. ECHILD means there is no such
    // child left to collect, so the pid is dropped.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

bool Device::IsPermissionGranted(const std::string&) const { return true; }

// Answers arrive before this returns, one per name in order. An empty granted callback is skipped,
// but the request is still recorded.
void Device::RequestPermissions(const std::vector<std::string>& names, const PermissionResult& granted,
                                const PermissionResult&, const PermissionResult&) {
  for (const std::string& n : names) {
    requestedPermissions_.push_back(n);
    if (granted) granted(n);
  }
}

}  // namespace bf
