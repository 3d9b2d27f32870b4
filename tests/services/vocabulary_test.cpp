// Every analytics event of the game, written down here from the game's event table (not read
// from the code): name, parameters, values and channel. Each row is raised the way the game
// raises it where that code exists (start-up, ads, play time, the stage loop, the free gold
// of the stage list and of the collection, the stage-clear gold video, the gift box's key
// refills); a row whose screen is not built yet drives the controller's logging operations
// directly, as that screen will (marked "direct").
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "data/resource_control.h"
#include "engine/platform/device.h"
#include "game/game_control.h"
#include "social_scene.h"
#include "ui/collection/collection.h"
#include "ui/hud/stage_list.h"
#include "ui/results/endless_result.h"
#include "ui/results/gift_box.h"
#include "ui/results/stage_clear.h"

namespace bf::test {
namespace {

// attribution: LogAttribution only; both: LogAttribution then LogAnalytics with the same
// name, parameter and value; dropped: LogAnalytics only, which sends nothing.
enum class Channel { Attribution, Both, Dropped };

struct VocabScene : SocialScene {
  GameControl* gc = nullptr;
  UI_stageList* stageList = nullptr;
  VocabScene()
      : SocialScene([](GameObject& root) {
          root.AddChild("DataControl")->AddComponent<DataControl>();
          auto* res = root.AddChild("ResourceControl")->AddComponent<ResourceControl>();
          res->stageList.assign(3, Template{"Stage", [](GameObject&) {}});
          root.AddChild("GameControl")->AddComponent<GameControl>()->_StageParent = root.AddChild("Stages");
          root.AddChild("StageList")->AddComponent<UI_stageList>();
        }) {
    gc = GameControl::_instance;
    stageList = scene.Find("Main/StageList")->GetComponent<UI_stageList>();
  }

  // A stage played to its end from `stage`, won or lost.
  void Play(int stage, bool win) {
    DataControl::USER_DATA.lastTryStage = stage;
    gc->SetStage(stage);
    gc->GameStart();
    gc->waterInCup = 100;
    gc->CheckGameOver(win);
    Seconds(0.6);
  }
  // The endless result screen, as the HUD opens it at the end of a run.
  UI_endlessResult* EndlessResult() {
    return scene.Instantiate(MakeEndlessResultTemplate(), nullptr)->GetComponent<UI_endlessResult>();
  }
  // A gift box whose three keys are spent, and whose refills have been watched `refills` times.
  UI_giftBox* GiftBoxOutOfKeys(int refills) {
    DataControl::USER_DATA.keys = UI_giftBox::kKeysToOpen;
    auto* box = scene.Instantiate(MakeGiftBoxTemplate(), nullptr)->GetComponent<UI_giftBox>();
    for (int round = 0; round <= refills; ++round) {
      for (int i = 0; i < UI_giftBox::kKeysToOpen; ++i) {
        box->buttonList[static_cast<size_t>(round * 3 + i)]->OnSelect();
        Seconds(0.3);
      }
      if (round < refills) WatchVideoFor([box] { box->OnGetGachaChance(); });
    }
    return box;
  }
  // A rewarded video shown to `caller`'s request and watched to the end.
  void WatchVideoFor(const std::function<void()>& caller) {
    Ready(Rewarded());
    caller();
    ads->Rewarded(Rewarded());
    ads->Closed(Rewarded());
    Seconds(0.3);
  }
};

struct Row {
  const char* name;
  AttributionParams params;
  Channel channel;
  const char* raisedBy;  // "real" or "direct"
  std::function<void(VocabScene&)> raise;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"APP_START", {}, Channel::Attribution, "real", [](VocabScene& s) { s.StartUp(); }},
      {"Stagestay", {{"StageNumber", "2"}}, Channel::Both, "real",
       [](VocabScene& s) {
         s.StartUp();
         DataControl::USER_DATA.lastTryStage = 2;
         s.gc->SetStage(2);
         s.gc->GameStart();
       }},
      // The last stage of the list reports its own index.
      {"Stageresult", {{"stagecode", "2"}, {"result", "success"}}, Channel::Attribution, "real",
       [](VocabScene& s) { s.StartUp(), s.Play(2, true); }},
      {"StageResult_Win", {{"StageNumber", "2"}}, Channel::Dropped, "real",
       [](VocabScene& s) { s.StartUp(), s.Play(2, true); }},
      {"Stageresult", {{"stagecode", "1"}, {"result", "lose"}}, Channel::Attribution, "real",
       [](VocabScene& s) { s.StartUp(), s.Play(1, false); }},
      {"StageResult_Lose", {{"StageNumber", "1"}}, Channel::Dropped, "real",
       [](VocabScene& s) { s.StartUp(), s.Play(1, false); }},
      {"StagePlay", {{"SelectedCup", "CUP_001"}}, Channel::Dropped, "real", [](VocabScene& s) { s.Frames(1); }},
      {"StagePlay", {{"SelectedFace", "FACE_001"}}, Channel::Dropped, "real", [](VocabScene& s) { s.Frames(1); }},
      {"InfinitMode", {{"Record", "37.9"}}, Channel::Both, "real",
       [](VocabScene& s) {
         s.StartUp();
         DataControl::USER_DATA.infinityRecord = 37.9f;
         s.EndlessResult()->SetData(30, true, false);
       }},
      {"ShowAD", {{"RewardAds", "Freecoins_Collection"}}, Channel::Both, "real",
       [](VocabScene& s) {
         s.StartUp();
         GameObject* screen = s.scene.Instantiate(MakeCollectionTemplate(), nullptr);
         UI_collections* collection = screen->GetComponent<UI_collections>();
         s.WatchVideoFor([collection] { collection->OnVideoButton(); });
       }},
      {"ShowAD", {{"RewardAds", "Freecoins_StageClear"}}, Channel::Both, "real",
       [](VocabScene& s) {
         s.StartUp();
         GameObject* screen = s.scene.Instantiate(MakeStageClearTemplate(), nullptr);
         UI_stageClear* clear = screen->GetComponent<UI_stageClear>();
         clear->SetStarEarned(3);
         clear->GiveGold();
         s.Seconds(2);  // the opening lets go of the buttons
         s.WatchVideoFor([clear] { clear->WatchVideo(); });
       }},
      {"ShowAD", {{"RewardAds", "Freecoins_StageList"}}, Channel::Both, "real",
       [](VocabScene& s) {
         s.StartUp();
         s.WatchVideoFor([&s] { s.stageList->Get100Gold(); });
       }},
      {"ShowAD", {{"RewardAds", "InfinityMode_Revive"}}, Channel::Both, "real",
       [](VocabScene& s) {
         s.StartUp();
         UI_endlessResult* result = s.EndlessResult();
         result->SetData(30, true, false);
         s.Seconds(1);  // the count-up lets go of the buttons
         s.WatchVideoFor([&s, result] {
           result->Replay();
           s.Seconds(0.2);  // the revive asks for its video a moment after the tap
         });
       }},
      {"ShowAD", {{"RewardAds", "Morekeys1"}}, Channel::Attribution, "real",
       [](VocabScene& s) {
         s.StartUp();
         UI_giftBox* box = s.GiftBoxOutOfKeys(0);
         s.WatchVideoFor([box] { box->OnGetGachaChance(); });
       }},
      {"ShowAD", {{"RewardAds", "Morekeys2"}}, Channel::Attribution, "real",
       [](VocabScene& s) {
         s.StartUp();
         UI_giftBox* box = s.GiftBoxOutOfKeys(1);
         s.WatchVideoFor([box] { box->OnGetGachaChance(); });
       }},
      {"IPU_Interstitial", {{"IPU", "4"}}, Channel::Both, "real",
       [](VocabScene& s) {
         s.StartUp();
         DataControl::USER_DATA.interstitialInitCount = 4;
         s.Ready(s.Interstitial());
         s.social->ShowInterstitial();
       }},
      {"IPU_Interstitial", {{"INIT", "2"}}, Channel::Both, "real",
       [](VocabScene& s) {
         UserData& u = DataControl::USER_DATA;
         u.gameInstalDate = u.gameInstalDate.AddSeconds(-2 * 86400 - 5);
         s.StartUp();
         s.Ready(s.Interstitial());
       }},
      {"IPU_RewardVideo", {{"IPU", "6"}}, Channel::Both, "real",
       [](VocabScene& s) {
         s.StartUp();
         DataControl::USER_DATA.incentiveVideoInitCount = 6;
         s.Ready(s.Rewarded());
         s.social->ShowRewarded([](bool) {});
       }},
      {"IPU_RewardVideo", {{"INIT", "2"}}, Channel::Both, "real",
       [](VocabScene& s) {
         UserData& u = DataControl::USER_DATA;
         u.gameInstalDate = u.gameInstalDate.AddSeconds(-2 * 86400 - 5);
         s.StartUp();
         s.Ready(s.Rewarded());
       }},
      {"Playtime", {{"minutes", "1"}}, Channel::Both, "real",
       [](VocabScene& s) {
         s.StartUp();
         s.Seconds(61);
       }},
      {"System", {{"deviceName", Device::DeviceModel()}}, Channel::Dropped, "real", [](VocabScene& s) { s.StartUp(); }},
      {"User", {{"SystemLanguage", Device::SystemLanguage()}}, Channel::Dropped, "real",
       [](VocabScene& s) { s.StartUp(); }},
  };
  return rows;
}

// The recorded text of a call: "LogAttribution(e,k=v,...)" or the start of "LogAnalytics(e,k=v,".
std::string AttributionCall(const Row& r) {
  std::string s = std::string("LogAttribution(") + r.name;
  for (const auto& [k, v] : r.params) s += "," + k + "=" + v;
  return s + ")";
}
std::string AnalyticsCall(const Row& r) {
  std::string s = std::string("LogAnalytics(") + r.name;
  for (const auto& [k, v] : r.params) s += "," + k + "=" + v;
  return s + ",";
}
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

class Vocabulary : public ::testing::TestWithParam<size_t> {};

TEST_P(Vocabulary, NameParametersValuesAndChannel) {
  const Row& row = Rows()[GetParam()];
  VocabScene s;
  testing::internal::CaptureStderr();  // the controller's notes on stderr are not the subject here
  row.raise(s);
  testing::internal::GetCapturedStderr();

  // The attribution channel: the event with exactly these parameters (the map of its own).
  int sent = 0;
  for (const auto& e : s.Sent(row.name)) sent += e.params == row.params ? 1 : 0;
  const bool wantAttribution = row.channel != Channel::Dropped;
  if (wantAttribution) {
    EXPECT_EQ(sent, 1) << row.name << " should reach the attribution SDK once";
  } else {
    EXPECT_EQ(sent, 0) << row.name << " is dropped: nothing reaches the attribution SDK";
  }

  // The second channel, and the order of the two calls.
  const auto& calls = s.social->calls;
  int analytics = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (!StartsWith(calls[i], AnalyticsCall(row))) continue;
    ++analytics;
    if (row.channel == Channel::Both) {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(calls[i - 1], AttributionCall(row)) << "LogAttribution comes first";
    }
  }
  EXPECT_EQ(analytics, row.channel == Channel::Attribution ? 0 : 1) << AnalyticsCall(row);
}

INSTANTIATE_TEST_SUITE_P(Table, Vocabulary, ::testing::Range<size_t>(0, 22), [](const auto& info) {
  const Row& r = Rows()[info.param];
  std::string n = std::string(r.raisedBy) + "_" + r.name;
  for (const auto& [k, v] : r.params) n += "_" + k + "_" + v;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

TEST(Vocabulary, TheTableIsComplete) { EXPECT_EQ(Rows().size(), 22u); }

// LogAnalytics in all its forms sends nothing anywhere.
TEST(Vocabulary, LogAnalyticsHasNoEffect) {
  SocialScene s;
  s.StartUp();
  const size_t before = s.events->events.size();
  s.social->LogAnalytics("Anything", true);
  s.social->LogAnalytics("Anything", "score", 12, true);
  s.social->LogAnalytics("Anything", "text", "value", false);
  EXPECT_EQ(s.events->events.size(), before);
}

}  // namespace
}  // namespace bf::test
