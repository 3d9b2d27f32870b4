// The player record: new-record defaults, its stored text, the reading rules, the counts
// and stars, and the day counters on a clock the test moves.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "data/user_data.h"
#include "tests/data/fake_clock.h"
#include "tests/data/sample_records.h"

namespace bf {
namespace {

// Builds a record on the test's clock and reads the text into it. The record keeps reading that
// clock afterwards, so the FakeClock must outlive what is returned.
UserData Load(const std::string& text, FakeClock& clock) {
  UserData d(clock.fn());
  d.FromJson(Json::parse(text));
  return d;
}

TEST(UserData, NewRecordHasTheStartingDefaults) {
  FakeClock clock(2026, 3, 14, 9, 26, 53);
  UserData d(clock.fn());
  EXPECT_EQ(d.coins, 300);
  EXPECT_TRUE(d.vibeOn);
  EXPECT_FALSE(d.soundOff);
  EXPECT_EQ(d.keys, 0);
  EXPECT_EQ(d.lastTryStage, 0);
  EXPECT_EQ(d.currentSkin, "CUP_001");
  EXPECT_EQ(d.currentFace, "FACE_001");
  // Progress 0 means the stage is open without stars, and -1 that it is locked. A new record opens
  // stage 0 alone of the two checked here.
  EXPECT_EQ(d.GetProgress(0), 0);
  EXPECT_EQ(d.GetProgress(1), -1);
  // HasSkin and HasFace return the recorded view count, not a yes or no. The starting cup and face
  // are given 100, and an absent key reads as 0.
  EXPECT_EQ(d.HasSkin("CUP_001"), 100);
  EXPECT_EQ(d.HasFace("FACE_001"), 100);
  EXPECT_EQ(d.HasSkin("CUP_LEGEND_002"), 0);
  // The minimum date stands for "not happened yet" in these three fields.
  EXPECT_EQ(d.rewardedDatetime, DateTime::Min());
  EXPECT_EQ(d.sessiontrace_IncentiveVideoInitializedDate, DateTime::Min());
  EXPECT_EQ(d.sessiontrace_InterstitialVideoInitializedDate, DateTime::Min());
  // The install moment is the record's creation, so the day counters start from it.
  EXPECT_EQ(d.gameInstalDate, clock.now);
}

TEST(UserData, StoredTextOfANewRecordIsCompactWithEighteenMembersInOrder) {
  FakeClock clock(2026, 3, 14, 9, 26, 53);
  UserData d(clock.fn());
  // The whole text is pinned, so a renamed or reordered member, added white space or a float
  // written without its decimal point fails here.
  EXPECT_EQ(d.JsonToString(),
            R"({"vibeOn":true,"soundOff":false,"lastTryStage":0,"possesions":{"CUP_001":100},)"
            R"("possesionsFace":{"FACE_001":100},"stars":{"0":0},"coins":300,"keys":0,)"
            R"("infinityRecord":0.0,"lastInfinifyRecord":0.0,"currentSkin":"CUP_001",)"
            R"("currentFace":"FACE_001","rewardedDateTime":"01/01/0001 00:00:00",)"
            R"("incentiveVideoInitCount":0,"interstitialInitCount":0,)"
            R"("gameInstalDate":"03/14/2026 09:26:53",)"
            R"("sessiontrace_IncentiveVideoInitializedDate":"01/01/0001 00:00:00",)"
            R"("sessiontrace_InterstitialVideoInitializedDate":"01/01/0001 00:00:00"})");

  const Json j = d.ToJson();
  // An ASSERT, because the loop below indexes kUserDataMembers by position and should not run with
  // a different number of members.
  ASSERT_EQ(j.size(), 18u);
  size_t i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i) EXPECT_EQ(it.key(), kUserDataMembers[i]);
}

TEST(UserData, StoredTextLoadsAndSavesBackByteIdentical) {
  FakeClock clock(2026, 3, 20, 8, 0, 0);
  UserData d = Load(kRichRecord, clock);
  // This holds only if member order, the extra entries inside the objects and the number format
  // all survive. The float 0.1 is stored with its widened digits, 0.10000000149011612, and must be
  // written that way again.
  EXPECT_EQ(d.JsonToString(), kRichRecord);

  // And the fields say what the text says.
  EXPECT_FALSE(d.vibeOn);
  EXPECT_TRUE(d.soundOff);
  EXPECT_EQ(d.lastTryStage, 41);
  EXPECT_EQ(d.coins, 1234);
  EXPECT_EQ(d.keys, 3);
  EXPECT_FLOAT_EQ(d.infinityRecord, 123.5f);
  EXPECT_EQ(d.lastInfinifyRecord, 0.1f);
  EXPECT_EQ(d.currentSkin, "CUP_B_003");
  EXPECT_EQ(d.HasSkin("CUP_LEGEND_002"), 7);
  EXPECT_EQ(d.HasSkin("oldCup"), 0);  // not a number: no credit, but it stays
  EXPECT_EQ(d.GetProgress(12), 1);
  EXPECT_EQ(d.GetProgress(13), 0);
  EXPECT_EQ(d.GetProgress(14), -1);
  EXPECT_EQ(d.interstitialInitCount, -4);
  // Stored dates put the month first: 11/05/2025 is the fifth of November.
  EXPECT_EQ(d.gameInstalDate, *DateTime::FromParts(2025, 11, 5, 7, 8, 9));
  EXPECT_EQ(d.sessiontrace_IncentiveVideoInitializedDate, *DateTime::FromParts(2026, 3, 1, 12));
}

TEST(UserData, UnknownMembersInsideTheObjectsSurviveChangesButTopLevelOnesGo) {
  FakeClock clock(2026, 3, 20, 8, 0, 0);
  Json stored = Json::parse(kRichRecord);
  // Added at the top level, where the record writes only its own eighteen members, so this one is
  // lost on the next save. Extra entries inside possesions and stars are kept because those fields
  // hold the whole Json object.
  stored["fromAnOlderBuild"] = 1;
  UserData d = Load(stored.dump(), clock);
  d.AddSkinViewCount("CUP_B_003", 1);   // changes in place
  d.AddSkinViewCount("CUP_C_004", 2);   // appended at the end
  // Zero stars still creates an entry, which is what separates an open stage from a locked one. It
  // lands after "note", since new keys go to the end.
  d.AddProgress(2, 0);

  const Json out = Json::parse(d.JsonToString());
  EXPECT_FALSE(out.contains("fromAnOlderBuild"));
  EXPECT_EQ(out["possesions"].dump(),
            R"({"CUP_001":100,"CUP_B_003":3,"CUP_LEGEND_002":7,"oldCup":{"x":[1,2]},"CUP_C_004":2})");
  EXPECT_EQ(out["stars"].dump(), R"({"0":3,"1":2,"12":1,"13":0,"note":"kept","2":0})");
  EXPECT_EQ(out["possesionsFace"]["FACE_SLEEPY"], 0);
}

TEST(UserData, EveryFieldSurvivesWriteAndReadToTheSecond) {
  FakeClock clock(2026, 6, 1, 10, 0, 0);
  UserData a(clock.fn());
  a.lastTryStage = 77;
  a.vibeOn = false;
  a.soundOff = true;
  a.coins = 5;
  a.keys = 2;
  // Adds part of a second on purpose. The stored text stops at whole seconds, so the comparison
  // after loading uses the truncated value.
  a.rewardedDatetime = DateTime{DateTime::FromParts(2026, 5, 30, 1, 2, 3)->ticks + 4'567'890};
  // The two day counters take the opposite ends of the int range, to show that neither is cut on
  // the way through the text.
  a.incentiveVideoInitCount = INT_MAX;
  a.interstitialInitCount = INT_MIN;
  a.gameInstalDate = *DateTime::FromParts(2024, 2, 29, 23, 59, 58);
  a.sessiontrace_IncentiveVideoInitializedDate = *DateTime::FromParts(2026, 5, 31, 0, 0, 1);
  a.sessiontrace_InterstitialVideoInitializedDate = *DateTime::FromParts(9999, 12, 31, 23, 59, 59);
  a.infinityRecord = 4321.75f;
  a.lastInfinifyRecord = 1e-3f;
  a.currentSkin = "CUP_LEGEND_002";
  // No face is written as null and must come back as no value, not as an empty string or FACE_001.
  a.currentFace = std::nullopt;
  a.AddProgress(99, 3);

  UserData b = Load(a.JsonToString(), clock);
  EXPECT_EQ(b.lastTryStage, a.lastTryStage);
  EXPECT_EQ(b.vibeOn, a.vibeOn);
  EXPECT_EQ(b.soundOff, a.soundOff);
  EXPECT_EQ(b.coins, a.coins);
  EXPECT_EQ(b.keys, a.keys);
  EXPECT_EQ(b.rewardedDatetime, a.rewardedDatetime.TruncatedToSecond());
  EXPECT_EQ(b.incentiveVideoInitCount, a.incentiveVideoInitCount);
  EXPECT_EQ(b.interstitialInitCount, a.interstitialInitCount);
  EXPECT_EQ(b.gameInstalDate, a.gameInstalDate);
  EXPECT_EQ(b.sessiontrace_IncentiveVideoInitializedDate,
            a.sessiontrace_IncentiveVideoInitializedDate);
  EXPECT_EQ(b.sessiontrace_InterstitialVideoInitializedDate,
            a.sessiontrace_InterstitialVideoInitializedDate);
  EXPECT_EQ(b.infinityRecord, a.infinityRecord);
  EXPECT_EQ(b.lastInfinifyRecord, a.lastInfinifyRecord);
  EXPECT_EQ(b.currentSkin, a.currentSkin);
  EXPECT_EQ(b.currentFace, std::nullopt);
  EXPECT_EQ(b.possesions, a.possesions);
  EXPECT_EQ(b.possesionsFace, a.possesionsFace);
  EXPECT_EQ(b.stars, a.stars);
  // Saving the loaded record gives the same text again, so the fraction of a second dropped by the
  // first save causes no further change.
  EXPECT_EQ(b.JsonToString(), a.JsonToString());
}

// Reading an empty object does not keep the new-record defaults: coins become 0 and not 300, no
// cup is credited and even stage 0 is locked. The starting gifts come from construction alone.
TEST(UserData, EmptyObjectGivesTheZeroRecord) {
  FakeClock clock(2026, 3, 20, 8, 0, 0);
  UserData d = Load("{}", clock);
  EXPECT_EQ(d.coins, 0);
  EXPECT_FALSE(d.vibeOn);
  EXPECT_EQ(d.currentSkin, std::nullopt);
  EXPECT_EQ(d.currentFace, std::nullopt);
  EXPECT_EQ(d.GetProgress(0), -1);
  EXPECT_EQ(d.HasSkin("CUP_001"), 0);
  // Absent objects come back empty (not "none"), so they are written as {}.
  EXPECT_TRUE(d.possesions.is_object());
  EXPECT_TRUE(d.possesions.empty());
  const Json out = d.ToJson();
  EXPECT_EQ(out["currentSkin"], nullptr);
  EXPECT_EQ(out["stars"].dump(), "{}");
  // Missing dates: the reward moment 20 h 1 min 1 s back, the install moment now.
  EXPECT_EQ(d.rewardedDatetime, clock.now.AddSeconds(-(20 * 3600 + 60 + 1)));
  EXPECT_EQ(d.gameInstalDate, clock.now);
  // Unlike the install date, a missing reference date does not become the current time but falls
  // back to the minimum.
  EXPECT_EQ(d.sessiontrace_IncentiveVideoInitializedDate, DateTime::Min());
}

// One member at a time, with the value the field reads it as.
struct MemberCase {
  // A complete record text with a single member in it; the others are absent and take their
  // missing-member values.
  const char* json;
  // Receives the whole record, so that a date can be compared with the time on the record's own
  // clock.
  std::function<bool(const UserData&)> holds;
  const char* what;
};

TEST(UserData, ReadingRulesForMissingAndWronglyTypedMembers) {
  FakeClock clock(2026, 3, 20, 8, 0, 0);
  // Numbers lose their fraction and are held to the field's range: coins and keys to 0 through
  // INT_MAX, the interstitial counter down to INT_MIN. A value of the wrong type reads as 0, false
  // or none and is not converted, so "500" gives no coins. An unreadable reward date becomes 72061
  // seconds ago, which is 20 h 1 min 1 s. An install date that is unreadable or at the minimum
  // becomes the present moment.
  const std::vector<MemberCase> cases = {
      {R"({"coins":12.9})", [](const UserData& d) { return d.coins == 12; }, "fraction dropped"},
      {R"({"coins":-3.7})", [](const UserData& d) { return d.coins == 0; }, "below zero is none"},
      {R"({"coins":1e12})", [](const UserData& d) { return d.coins == INT_MAX; }, "held at max"},
      {R"({"coins":-99999999999})", [](const UserData& d) { return d.coins == 0; }, "far below zero"},
      {R"({"keys":-1})", [](const UserData& d) { return d.keys == 0; }, "keys below zero"},
      {R"({"interstitialInitCount":-99999999999})",
       [](const UserData& d) { return d.interstitialInitCount == INT_MIN; }, "a day counter may wrap"},
      {R"({"coins":18446744073709551615})", [](const UserData& d) { return d.coins == INT_MAX; },
       "huge unsigned"},
      {R"({"coins":"500"})", [](const UserData& d) { return d.coins == 0; }, "text is not a number"},
      {R"({"keys":null})", [](const UserData& d) { return d.keys == 0; }, "null int"},
      {R"({"lastTryStage":true})", [](const UserData& d) { return d.lastTryStage == 0; }, "bool int"},
      {R"({"vibeOn":1})", [](const UserData& d) { return !d.vibeOn; }, "number is not a bool"},
      {R"({"soundOff":true})", [](const UserData& d) { return d.soundOff; }, "bool"},
      {R"({"infinityRecord":"12"})", [](const UserData& d) { return d.infinityRecord == 0; },
       "text float"},
      {R"({"infinityRecord":1e300})",
       [](const UserData& d) { return d.infinityRecord == 3.4028234663852886e38f; }, "float max"},
      {R"({"lastInfinifyRecord":7})", [](const UserData& d) { return d.lastInfinifyRecord == 7; },
       "integer float"},
      {R"({"currentSkin":null})", [](const UserData& d) { return !d.currentSkin; }, "null text"},
      {R"({"currentFace":42})", [](const UserData& d) { return !d.currentFace; }, "number text"},
      {R"({"possesions":null})",
       [](const UserData& d) { return d.possesions.is_null() && d.HasSkin("CUP_001") == 0; },
       "null object is none"},
      {R"({"stars":5})", [](const UserData& d) { return d.stars.is_null() && d.GetProgress(0) == -1; },
       "number object is none"},
      {R"({"stars":{"3":null}})", [](const UserData& d) { return d.GetProgress(3) == -1; },
       "null stars lock"},
      {R"({"stars":{"3":2.9}})", [](const UserData& d) { return d.GetProgress(3) == 2; },
       "fractional stars"},
      {R"({"possesions":{"CUP_001":null}})", [](const UserData& d) { return d.HasSkin("CUP_001") == 0; },
       "null count"},
      {R"({"rewardedDateTime":"not a date"})",
       [](const UserData& d) { return d.rewardedDatetime == d.clock().AddSeconds(-72061); },
       "unreadable reward date"},
      {R"({"rewardedDateTime":12})",
       [](const UserData& d) { return d.rewardedDatetime == d.clock().AddSeconds(-72061); },
       "number reward date"},
      {R"({"gameInstalDate":"13/01/2026 00:00:00"})",
       [](const UserData& d) { return d.gameInstalDate == d.clock(); }, "month 13"},
      {R"({"gameInstalDate":"01/01/0001 00:00:00"})",
       [](const UserData& d) { return d.gameInstalDate == d.clock(); }, "minimum install date"},
      {R"({"sessiontrace_IncentiveVideoInitializedDate":"garbage"})",
       [](const UserData& d) { return d.sessiontrace_IncentiveVideoInitializedDate == DateTime::Min(); },
       "unreadable reference date"},
  };
  for (const MemberCase& c : cases) {
    // Each case loads its own record, so nothing read for one member can hide a failure in the
    // next.
    UserData d = Load(c.json, clock);
    EXPECT_TRUE(c.holds(d)) << c.what << ": " << c.json;
  }
}

TEST(UserData, NoObjectIsWrittenAsNullAndMadeAgainWhenCountsAreAdded) {
  FakeClock clock(2026, 3, 20, 8, 0, 0);
  // A number, a string and an array are all present but are not objects. Each reads as none and is
  // saved as null, whereas a member that is missing altogether comes back as an empty object.
  UserData d = Load(R"({"possesions":0,"possesionsFace":"x","stars":[1]})", clock);
  const Json out = d.ToJson();
  EXPECT_TRUE(out["possesions"].is_null());
  EXPECT_TRUE(out["possesionsFace"].is_null());
  EXPECT_TRUE(out["stars"].is_null());
  // Adding to a field that is none first makes a new object. It holds just the added entry:
  // FACE_001 counts 1 here, without the 100 a new record starts with.
  d.AddFaceViewCount("FACE_001", 1);
  d.AddProgress(4, 2);
  EXPECT_EQ(d.ToJson()["possesionsFace"].dump(), R"({"FACE_001":1})");
  EXPECT_EQ(d.ToJson()["stars"].dump(), R"({"4":2})");
}

TEST(UserData, ViewCountsAddAndStarsReplace) {
  UserData d;
  d.AddSkinViewCount("CUP_A_002", 1);
  EXPECT_EQ(d.HasSkin("CUP_A_002"), 1);
  // View counts accumulate, 1 + 4 = 5, so views can be credited one at a time until a cup is
  // owned.
  d.AddSkinViewCount("CUP_A_002", 4);
  EXPECT_EQ(d.HasSkin("CUP_A_002"), 5);
  d.AddSkinViewCount("CUP_ZERO", 0);
  EXPECT_EQ(d.HasSkin("CUP_ZERO"), 0);  // present with 0 reads as absent
  // 5 + INT_MAX does not fit in an int, so the sum is held at INT_MAX. A wrapped, negative count
  // would take the cup away from the player.
  d.AddSkinViewCount("CUP_A_002", INT_MAX);
  EXPECT_EQ(d.HasSkin("CUP_A_002"), INT_MAX);  // credit never wraps negative

  d.AddFaceViewCount("FACE_002", 3);
  EXPECT_EQ(d.HasFace("FACE_002"), 3);
  EXPECT_EQ(d.HasSkin("FACE_002"), 0);  // cups and faces are separate

  d.AddProgress(5, 3);
  // The later result replaces the earlier one even when it is lower: three stars become one. A
  // caller that wants to keep the best result has to compare before calling.
  d.AddProgress(5, 1);
  EXPECT_EQ(d.GetProgress(5), 1);
  EXPECT_EQ(d.stars.dump(), R"({"0":0,"5":1})");
}

TEST(UserData, GoldHoldsAtTheInt32EndsWhereAStoredRecordMaySit) {
  struct Case {
    int32_t coins, add, after;
  };
  // Sums past either end stop there: INT_MAX - 10 plus 30 gives INT_MAX, and INT_MIN minus 30
  // stays at INT_MIN. AddCoins does not lift a negative balance to zero, as the last case shows;
  // that limit belongs to reading a stored record.
  for (const Case c : {Case{300, 30, 330}, Case{330, -330, 0}, Case{INT_MAX - 10, 30, INT_MAX},
                       Case{INT_MAX, 300, INT_MAX}, Case{INT_MIN, -30, INT_MIN}, Case{INT_MIN, 30, INT_MIN + 30}}) {
    UserData d;
    d.coins = c.coins;
    d.AddCoins(c.add);
    EXPECT_EQ(d.coins, c.after) << c.coins << " + " << c.add;
  }
  // A stored count past the int32 end reads as the end, and gold paid on top keeps it there.
  UserData d;
  d.FromJson(Json::parse(R"({"coins": 99999999999})"));
  d.AddCoins(150);
  EXPECT_EQ(d.ToJson()["coins"], INT_MAX);
}

TEST(UserData, DayCounterCountsFromInstallOnAFreshRecordNotFromYearOne) {
  FakeClock clock(2026, 3, 14, 9, 0, 0);
  UserData d(clock.fn());
  // The reference date is still at the minimum, so the time is counted from the install moment. No
  // whole day has passed, and a failed check changes neither the count nor the reference.
  EXPECT_FALSE(d.CheckIncentiveInitCount());  // installed this moment
  EXPECT_EQ(d.incentiveVideoInitCount, 0);
  EXPECT_EQ(d.sessiontrace_IncentiveVideoInitializedDate, DateTime::Min());

  // 25 hours after install hold one whole day, so the check succeeds and adds 1. It then sets the
  // reference 24 hours ahead of now, and not to now.
  clock.Advance(25 * 3600);
  EXPECT_TRUE(d.CheckIncentiveInitCount());
  EXPECT_EQ(d.incentiveVideoInitCount, 1);
  EXPECT_EQ(d.sessiontrace_IncentiveVideoInitializedDate, clock.now.AddSeconds(24 * 3600));
  EXPECT_FALSE(d.CheckIncentiveInitCount());  // at once again: nothing changes
  EXPECT_EQ(d.incentiveVideoInitCount, 1);

  // The next success needs 48 h from the last one, and adds the days beyond the first 24 h.
  clock.Advance(47 * 3600 + 3599);
  EXPECT_FALSE(d.CheckIncentiveInitCount());
  clock.Advance(1);
  EXPECT_TRUE(d.CheckIncentiveInitCount());
  EXPECT_EQ(d.incentiveVideoInitCount, 2);
  // The first 24 hours only reach the reference. The five days after it are what is added, so 2
  // becomes 7.
  clock.Advance(24 * 3600 + 5 * 86400);
  EXPECT_TRUE(d.CheckIncentiveInitCount());
  EXPECT_EQ(d.incentiveVideoInitCount, 7);

  // The interstitial counter is its own.
  EXPECT_EQ(d.interstitialInitCount, 0);
  // Its reference was not moved by the incentive checks, so this counter still measures from
  // install, and the elapsed 217 hours hold nine whole days.
  EXPECT_TRUE(d.CheckInterstitialInitCount());
  EXPECT_GT(d.interstitialInitCount, 0);
  EXPECT_EQ(d.incentiveVideoInitCount, 7);
}

TEST(UserData, DayCounterResumesFromTheStoredReferenceDates) {
  FakeClock clock(2026, 3, 20, 8, 0, 0);
  // kRichRecord: incentive reference 03/01/2026 12:00, interstitial still at the minimum and
  // installed 11/05/2025 07:08:09.
  UserData d = Load(kRichRecord, clock);
  // From 1 March 12:00 to 20 March 08:00 is 18 days and 20 hours. The part of a day is dropped,
  // and 18 is added to the stored 17.
  EXPECT_TRUE(d.CheckIncentiveInitCount());
  EXPECT_EQ(d.incentiveVideoInitCount, 17 + 18);  // 18 days 20 h since the reference
  // With the reference at the minimum, the stored install date is used: from 5 November 07:08:09
  // to 20 March 08:00 is 135 whole days.
  EXPECT_TRUE(d.CheckInterstitialInitCount());
  EXPECT_EQ(d.interstitialInitCount, -4 + 135);    // days since install

  // A stored reference in the future (set by the last check) waits for its time.
  UserData again = Load(d.JsonToString(), clock);
  // Both checks above moved their reference to 21 March 08:00 and the clock has not advanced, so
  // neither counter has a day to add. The dates must survive saving, or a restart would count the
  // same days twice.
  EXPECT_FALSE(again.CheckIncentiveInitCount());
  EXPECT_FALSE(again.CheckInterstitialInitCount());
}

TEST(UserData, DayCounterWrapsLikeAThirtyTwoBitCount) {
  FakeClock clock(2026, 3, 14, 9, 0, 0);
  UserData d(clock.fn());
  // Exactly one day after install the check adds 1, and INT_MAX + 1 comes out as INT_MIN. Coins
  // and view counts stop at the end instead, so the day counters must not share their limit.
  d.interstitialInitCount = INT_MAX;
  clock.Advance(86400);
  EXPECT_TRUE(d.CheckInterstitialInitCount());
  EXPECT_EQ(d.interstitialInitCount, INT_MIN);
}

}  // namespace
}  // namespace bf
