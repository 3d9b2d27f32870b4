/*
 * Checks what a Device learns from its surroundings (locale variables, build constants, a product
 * name file) and what it passes outward (web addresses, haptics, permission and social requests).
 * An address first has to pass IsWebAddress; OpenURL then records it and, unless headless, starts
 * the opener program with it. The opener tests swap in a small script that writes down its
 * arguments, so the result can be read from a file once ReapOpeners has run. Tests that touch
 * process-wide state, such as environment variables, put it back afterwards.
 */
#include "engine/platform/device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "build_info.h"
#include "engine/platform/paths.h"
#include "tests/platform/temp_dir.h"

namespace bf {
namespace {

using namespace test;

TEST(Device, LocaleMapsToTheLanguageName) {
  // The language part decides, in either case ("FR_fr"), and what follows a dot or an @ changes
  // nothing. Chinese is the exception where the region matters: CN and SG give simplified, TW and
  // HK traditional. "iw" is the old code for Hebrew.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"en_US.UTF-8", "English"},
      {"ko_KR.UTF-8", "Korean"},
      {"ja_JP.eucJP", "Japanese"},
      {"de_DE@euro", "German"},
      {"pt_BR.UTF-8", "Portuguese"},
      {"zh_CN.UTF-8", "ChineseSimplified"},
      {"zh_SG", "ChineseSimplified"},
      {"zh_TW.Big5", "ChineseTraditional"},
      {"zh_HK.UTF-8", "ChineseTraditional"},
      {"nb_NO.UTF-8", "Norwegian"},
      {"sr_RS@latin", "SerboCroatian"},
      {"iw_IL", "Hebrew"},
      {"FR_fr", "French"},
      {"C", "English"},
      {"POSIX", "English"},
      {"C.UTF-8", "English"},
      {"tlh_KX", "English"},  // unknown: the default
      {"", "English"},
  };
  for (const auto& [locale, name] : cases) EXPECT_EQ(Device::LanguageOfLocale(locale), name) << locale;
}

TEST(Device, SystemLanguageTakesLcAllThenLcMessagesThenLang) {
  // had tells a variable that was unset from one that was set but empty, so each can be restored
  // exactly as it was.
  struct Env {
    const char* name;
    std::string saved;
    bool had;
  } vars[] = {{"LC_ALL", "", false}, {"LC_MESSAGES", "", false}, {"LANG", "", false}};
  for (Env& e : vars) {
    const char* v = std::getenv(e.name);
    e.had = v != nullptr;
    // Copied into a string because the setenv calls below may invalidate the pointer getenv
    // returned.
    if (v) e.saved = v;
  }
  setenv("LANG", "ja_JP.UTF-8", 1);
  setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
  setenv("LC_ALL", "", 1);  // set but empty counts as unset
  // The empty LC_ALL is skipped, and LC_MESSAGES (ko) then wins over LANG (ja).
  EXPECT_EQ(Device::SystemLanguage(), "Korean");
  setenv("LC_ALL", "ru_RU.UTF-8", 1);
  EXPECT_EQ(Device::SystemLanguage(), "Russian");
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(Device::SystemLanguage(), "Japanese");
  unsetenv("LANG");
  EXPECT_EQ(Device::SystemLanguage(), "English");
  for (const Env& e : vars) {
    if (e.had) setenv(e.name, e.saved.c_str(), 1); else unsetenv(e.name);
  }
}

TEST(Device, BuildFactsAndModel) {
  EXPECT_EQ(Device::AppVersion(), BF_VERSION_TEXT);
  EXPECT_EQ(Device::BundleIdentifier(), BF_BUNDLE_ID);
  TempDir dir;
  // The unnamed stream closes at the end of the statement, so the text is on disk before the next
  // line reads it.
  std::ofstream(dir / "product_name") << "  ThinkPad X1 Carbon\n";
  EXPECT_EQ(Device::DeviceModelFrom(dir / "product_name"), "ThinkPad X1 Carbon");
  std::ofstream(dir / "blank") << " \n";
  // A file with only white space must count as no answer and give the same fallback as a missing
  // file, not an empty model name.
  std::string fallback = Device::DeviceModelFrom(dir / "blank");
  EXPECT_EQ(fallback, Device::DeviceModelFrom(dir / "missing"));
  EXPECT_NE(fallback.find(' '), std::string::npos) << "system and machine: " << fallback;
  EXPECT_FALSE(Device::DeviceModel().empty());
}

TEST(Device, OnlyWebAddressesAreAccepted) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://brimful.games/terms", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/Privacy?lang=ko#top", true},
      {"https://example.com/a;b&c|d$(e)`f`'g'\"h\"", true},  // odd but literal characters
      {"https://example.com/컵", true},
      {"javascript:alert(1)", false},
      {"JavaScript://example.com/%0Aalert(1)", false},
      {"file:///etc/passwd", false},
      {"data:text/html,hi", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"http:/example.com", false},
      {"example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\nrm -rf ~", false},
      {"https://example.com/\t", false},
      {"--help https://example.com", false},
      {"", false},
  };
  for (const auto& [address, ok] : cases) EXPECT_EQ(Device::IsWebAddress(address), ok) << address;

  Device device;
  // Headless, so nothing could start here even if the check let the address through. A refused
  // address must not be recorded either.
  device.headless = true;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(device.OpenURL("javascript:alert(1)"));
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(device.openedUrls().empty());
}

// A stand-in opener that writes how many arguments it got and the first one.
std::string MakeRecordingOpener(const TempDir& dir) {
  std::string script = dir / "opener.sh";
  // The script's $# and $1 are expanded when it runs, while the output path is fixed now. The
  // stream has to be closed before the script is started, because Linux refuses to execute a file
  // still open for writing; the unnamed stream sees to that.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"" << (dir / "args") << "\"\n";
  chmod(script.c_str(), 0755);
  return script;
}

TEST(Device, AddressGoesToTheOpenerAsOneLiteralArgument) {
  TempDir dir;
  Device device;
  device.urlOpener = MakeRecordingOpener(dir);
  const std::string marker = dir / "pwned";
  const std::string address =
      "https://example.com/?q=1;touch%20" + marker + "&x=$(touch " + marker + ")`touch " + marker +
      "`|true";
  ASSERT_FALSE(Device::IsWebAddress(address));  // has spaces: refused outright
  // ${IFS} stands for white space in a shell. The address therefore passes the check without a
  // space, yet would create the marker if a shell ever expanded it.
  const std::string literal =
      "https://example.com/?q=1;touch${IFS}" + marker + "&x=$(touch${IFS}" + marker + ")`id`|true";
  ASSERT_TRUE(device.OpenURL(literal));
  // Waits for the opener to end; without this the args file might not be written yet.
  device.ReapOpeners(true);
  std::string args;
  ASSERT_TRUE(ReadFile(dir / "args", args));
  // One argument, then the address byte for byte. Splitting at ; or & would change the count or
  // cut the text.
  EXPECT_EQ(args, "1\n" + literal);
  EXPECT_FALSE(std::filesystem::exists(marker)) << "the address was run as a command";
  EXPECT_EQ(device.openedUrls(), std::vector<std::string>{literal});
}

TEST(Device, HeadlessRecordsAddressesInsteadOfStartingAnything) {
  TempDir dir;
  Device device;
  device.headless = true;
  // A working opener is set on purpose: only then does the missing args file prove that headless
  // mode started nothing.
  device.urlOpener = MakeRecordingOpener(dir);
  EXPECT_TRUE(device.OpenURL("https://example.com/privacy"));
  EXPECT_TRUE(device.OpenURL("https://example.com/terms"));
  device.ReapOpeners(true);
  EXPECT_FALSE(std::filesystem::exists(dir / "args"));
  EXPECT_EQ(device.openedUrls(),
            (std::vector<std::string>{"https://example.com/privacy", "https://example.com/terms"}));
}

TEST(Device, MissingOpenerIsReportedNotHidden) {
  Device device;
  device.urlOpener = "/nonexistent/brimful-opener";
  testing::internal::CaptureStderr();
  // The failed start must be known by the time OpenURL returns, as it decides the result.
  EXPECT_FALSE(device.OpenURL("https://example.com"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot start"), std::string::npos);
}

TEST(Device, HapticsAreCountedAndReachTheHook) {
  Scene scene;
  Device& device = scene.GetService<Device>();
  std::vector<HapticKind> seen;
  device.Vibrate();  // no hook yet: still counted
  device.onHaptic = [&](HapticKind k) { seen.push_back(k); };
  device.HapticLight();
  device.HapticLight();
  device.HapticMedium();
  EXPECT_EQ(device.hapticCount(HapticKind::Vibrate), 1);
  EXPECT_EQ(device.hapticCount(HapticKind::Light), 2);
  EXPECT_EQ(device.hapticCount(HapticKind::Medium), 1);
  EXPECT_EQ(seen, (std::vector<HapticKind>{HapticKind::Light, HapticKind::Light, HapticKind::Medium}));
}

TEST(Device, PermissionsAreGrantedAndSocialRequestsRecorded) {
  Device device;
  const std::vector<std::string> names = {"android.permission.READ_PHONE_STATE",
                                          "android.permission.ACCESS_COARSE_LOCATION"};
  for (const std::string& n : names) EXPECT_TRUE(device.IsPermissionGranted(n));
  std::vector<std::string> granted;
  int denied = 0;
  // Both refusal callbacks feed one counter. The results are checked straight after the call, so
  // the callbacks must run before it returns.
  device.RequestPermissions(
      names, [&](const std::string& n) { granted.push_back(n); }, [&](const std::string&) { ++denied; },
      [&](const std::string&) { ++denied; });
  EXPECT_EQ(granted, names);
  EXPECT_EQ(denied, 0);
  EXPECT_EQ(device.requestedPermissions(), names);

  device.ReportScore("endless", 123.5);
  device.ShowLeaderboard();
  device.ReportAchievement("first_clear", 100);
  device.ShowAchievements();
  ASSERT_EQ(device.socialRequests().size(), 4u);
  EXPECT_EQ(device.socialRequests()[0].kind, Device::SocialRequest::ReportScore);
  EXPECT_EQ(device.socialRequests()[0].id, "endless");
  EXPECT_DOUBLE_EQ(device.socialRequests()[0].value, 123.5);
  EXPECT_EQ(device.socialRequests()[1].kind, Device::SocialRequest::ShowLeaderboard);
  EXPECT_EQ(device.socialRequests()[2].id, "first_clear");
  EXPECT_EQ(device.socialRequests()[3].kind, Device::SocialRequest::ShowAchievements);
}

}  // namespace
}  // namespace bf
