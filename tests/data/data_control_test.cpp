// The data controller on a real store in a temporary folder: first run, loading and saving
// the stored text, keeping an unreadable record, the day counters across runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/data_control.h"
#include "engine/core/scene.h"
#include "engine/platform/json_read.h"
#include "engine/platform/kv_store.h"
#include "tests/data/fake_clock.h"
#include "tests/data/sample_records.h"
#include "tests/platform/temp_dir.h"

namespace bf {
namespace {

using test::TempDir;

class DataControlTest : public ::testing::Test {
 protected:
  TempDir dir;
  FakeClock clock{2026, 3, 20, 8, 0, 0};
  std::unique_ptr<KeyValueStore> store = std::make_unique<KeyValueStore>(dir / "save.db");

  // One run of the game: a scene whose data controller is handed the store and the clock.
  DataControl* Start(Scene& scene, std::vector<CupData> prices = {}) {
    GameObject* obj = scene.Instantiate({"DataControl", [&](GameObject& o) {
      DataControl* d = o.AddComponent<DataControl>();
      d->SetStore(store.get());
      d->clock = clock.fn();
      d->cupDatas = std::move(prices);
    }});
    return obj->GetComponent<DataControl>();
  }
  // The text under the record's key.
  std::string Stored() const { return store->GetString(kUserDataKey); }
};

TEST_F(DataControlTest, FirstRunGetsTheNewRecordAndWritesNothingUntilASave) {
  Scene scene;
  DataControl* data = Start(scene);
  EXPECT_EQ(DataControl::_instance, data);
  const UserData& d = DataControl::USER_DATA;
  EXPECT_EQ(d.coins, 300);
  EXPECT_EQ(d.currentSkin, "CUP_001");
  EXPECT_EQ(d.GetProgress(0), 0);
  EXPECT_EQ(d.gameInstalDate, clock.now);
  EXPECT_FALSE(store->Has(kUserDataKey));

  DataControl::USER_DATA.coins = 450;
  ASSERT_TRUE(data->WriteUserData());
  EXPECT_EQ(Stored(), DataControl::USER_DATA.JsonToString());
  EXPECT_NE(Stored().find(R"("coins":450)"), std::string::npos);
}

TEST_F(DataControlTest, StoredTextLoadsAndSavesBackByteIdentical) {
  store->Set(kUserDataKey, kRichRecord);
  Scene scene;
  DataControl* data = Start(scene);
  EXPECT_EQ(DataControl::USER_DATA.coins, 1234);
  EXPECT_EQ(DataControl::USER_DATA.currentSkin, "CUP_B_003");
  ASSERT_TRUE(data->WriteUserData());
  EXPECT_EQ(Stored(), kRichRecord);
  EXPECT_EQ(data->keptUnreadableKey(), "");
}

TEST_F(DataControlTest, EmptyObjectIsReadAsAZeroRecord) {
  store->Set(kUserDataKey, "{}");
  Scene scene;
  Start(scene);
  EXPECT_EQ(DataControl::USER_DATA.coins, 0);
  EXPECT_FALSE(DataControl::USER_DATA.vibeOn);
  EXPECT_EQ(DataControl::USER_DATA.GetProgress(0), -1);
}

TEST_F(DataControlTest, UnreadableRecordIsKeptAsideAndTheNewRecordStands) {
  const std::vector<std::string> unreadable = {
      "x", "not json", "[1,2,3]", "\"a text\"", "42", "null", R"({"vibeOn":tru)", "{}{}",
      R"({"coins":5} and more)",
      // A number past a double, and nesting that ran the start off the stack.
      R"({"coins":1e999})", R"({"infinityRecord":-1e999})",
      R"({"possesions":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
  };
  for (const std::string& text : unreadable) {
    TempDir runDir;
    store = std::make_unique<KeyValueStore>(runDir / "save.db");
    store->Set(kUserDataKey, text);
    Scene scene;
    DataControl* data = Start(scene);
    SCOPED_TRACE(text);

    EXPECT_EQ(DataControl::USER_DATA.coins, 300);  // the new record
    const std::string kept = std::string(kUserDataKey) + ".unreadable-20260320T080000Z";
    EXPECT_EQ(data->keptUnreadableKey(), kept);
    EXPECT_EQ(store->GetString(kept), text);
    EXPECT_EQ(Stored(), text);  // nothing overwrote it yet

    ASSERT_TRUE(data->WriteUserData());
    EXPECT_EQ(Stored(), DataControl::USER_DATA.JsonToString());
    EXPECT_EQ(store->GetString(kept), text);  // the save left the copy alone
  }
}

// A negative count of gold or keys comes from no play: it reads as 0 with one line saying
// so, and every other member of the record stands as stored.
TEST_F(DataControlTest, GoldOrKeysBelowZeroReadAsNoneAndTheRestOfTheRecordStands) {
  struct Case {
    const char* counts;  // in place of the rich record's gold and keys
    const char* saved;   // what the next save writes there
    const char* line;    // the members the line names ("" for no line)
  };
  const Case cases[] = {
      {R"("coins":-50,"keys":3)", R"("coins":0,"keys":3)", "coins -50"},
      {R"("coins":1234,"keys":-1)", R"("coins":1234,"keys":0)", "keys -1"},
      {R"("coins":-99999999999,"keys":-2.5)", R"("coins":0,"keys":0)", "coins -2147483648, keys -2"},
      {R"("coins":0,"keys":0)", R"("coins":0,"keys":0)", ""},
  };
  const std::string rich = kRichRecord;
  const std::string counts = R"("coins":1234,"keys":3)";
  ASSERT_NE(rich.find(counts), std::string::npos);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts);
    TempDir runDir;
    store = std::make_unique<KeyValueStore>(runDir / "save.db");
    std::string text = rich;
    store->Set(kUserDataKey, text.replace(text.find(counts), counts.size(), c.counts));
    Scene scene;
    testing::internal::CaptureStderr();
    DataControl* data = Start(scene);
    const std::string said = testing::internal::GetCapturedStderr();

    if (*c.line) {
      EXPECT_EQ(said, std::string("brimful: the saved player record has ") + c.line +
                          " (a count below zero); read as 0, the rest of the record kept\n");
    } else {
      EXPECT_EQ(said, "");
    }
    EXPECT_EQ(data->keptUnreadableKey(), "");
    EXPECT_EQ(DataControl::USER_DATA.currentSkin, "CUP_B_003");
    ASSERT_TRUE(data->WriteUserData());
    std::string expected = rich;
    EXPECT_EQ(Stored(), expected.replace(expected.find(counts), counts.size(), c.saved));
  }
}

// 80,000 cups in "possesions" took 10 s to start and 700,000 more than a minute: each member
// was looked for among all those before it.
TEST_F(DataControlTest, ARecordWithAHugeObjectLoadsAndSavesWhole) {
  std::string text = R"({"coins":77,"possesions":{)";
  for (int i = 0; i < 700000; ++i) text += "\"C" + std::to_string(i) + "\":" + std::to_string(i % 5) + ",";
  text += R"("CUP_001":100,"C3":9},"currentSkin":"CUP_001"})";
  store->Set(kUserDataKey, text);
  Scene scene;
  DataControl* data = Start(scene);
  EXPECT_EQ(data->keptUnreadableKey(), "");
  EXPECT_EQ(DataControl::USER_DATA.coins, 77);
  EXPECT_EQ(DataControl::USER_DATA.HasSkin("C699999"), 699999 % 5);
  EXPECT_EQ(DataControl::USER_DATA.HasSkin("C3"), 9) << "a repeated member takes the later value";
  ASSERT_TRUE(data->WriteUserData());
  Json saved;
  JsonReadError error;
  ASSERT_TRUE(ReadJson(Stored(), saved, error)) << error.Describe();
  EXPECT_EQ(saved["possesions"].size(), 700001u);
  EXPECT_EQ(saved["possesions"].begin().key(), "C0") << "stored order kept";
}

TEST_F(DataControlTest, SecondUnreadableLoadInTheSameSecondKeepsBothCopies) {
  store->Set(kUserDataKey, "broken one");
  {
    Scene scene;
    Start(scene);
  }
  store->Set(kUserDataKey, "broken two");
  Scene scene;
  DataControl* data = Start(scene);
  const std::string base = std::string(kUserDataKey) + ".unreadable-20260320T080000Z";
  EXPECT_EQ(data->keptUnreadableKey(), base + "-2");
  EXPECT_EQ(store->GetString(base), "broken one");
  EXPECT_EQ(store->GetString(base + "-2"), "broken two");
}

TEST_F(DataControlTest, WithoutAStoreNothingIsReadOrSaved) {
  Scene scene;
  GameObject* obj = scene.Instantiate({"DataControl", [&](GameObject& o) {
    o.AddComponent<DataControl>()->clock = clock.fn();
  }});
  DataControl* data = obj->GetComponent<DataControl>();
  EXPECT_EQ(DataControl::USER_DATA.coins, 300);
  EXPECT_FALSE(data->WriteUserData());
}

TEST_F(DataControlTest, DayCountersGoOnFromTheStoredDatesInTheNextRun) {
  {
    Scene scene;
    DataControl* data = Start(scene);
    EXPECT_FALSE(DataControl::USER_DATA.CheckIncentiveInitCount());
    clock.Advance(3 * 86400 + 600);
    EXPECT_TRUE(DataControl::USER_DATA.CheckIncentiveInitCount());
    EXPECT_EQ(DataControl::USER_DATA.incentiveVideoInitCount, 3);
    data->WriteUserData();
  }
  clock.Advance(3600);
  {
    // A new run a little later: the reference date came back, so nothing is counted yet.
    Scene scene;
    DataControl* data = Start(scene);
    EXPECT_FALSE(DataControl::USER_DATA.CheckIncentiveInitCount());
    EXPECT_EQ(DataControl::USER_DATA.incentiveVideoInitCount, 3);
    // The interstitial counter was never checked: it counts from the install moment.
    EXPECT_TRUE(DataControl::USER_DATA.CheckInterstitialInitCount());
    EXPECT_EQ(DataControl::USER_DATA.interstitialInitCount, 3);
    data->WriteUserData();
  }
  clock.Advance(2 * 86400);
  Scene scene;
  Start(scene);
  EXPECT_TRUE(DataControl::USER_DATA.CheckIncentiveInitCount());
  EXPECT_EQ(DataControl::USER_DATA.incentiveVideoInitCount, 4);
}

TEST_F(DataControlTest, InitializedAtTheEndOfTheFirstFrame) {
  Scene scene;
  Start(scene);
  EXPECT_FALSE(DataControl::isInitialized);
  scene.Tick(1.0f / 60);
  EXPECT_TRUE(DataControl::isInitialized);
}

TEST_F(DataControlTest, PriceTableIsIndexedByCupKey) {
  Scene scene;
  DataControl* data = Start(scene, {{"CUP_001", 1, 0}, {"CUP_002", 3, 1500}, {"CUP_002", 9, 9}});
  ASSERT_EQ(data->cupKeyVal.size(), 2u);
  EXPECT_EQ(data->cupKeyVal.at("CUP_002").videoCount, 3);  // the first of a repeated key
  EXPECT_EQ(data->cupKeyVal.at("CUP_002").goldCost, 1500);
}

TEST_F(DataControlTest, InstanceGoesWithItsObject) {
  {
    Scene scene;
    Start(scene);
    EXPECT_NE(DataControl::_instance, nullptr);
  }
  EXPECT_EQ(DataControl::_instance, nullptr);
}

}  // namespace
}  // namespace bf
