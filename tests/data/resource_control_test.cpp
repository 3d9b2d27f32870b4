// The catalogue controller in a small scene: lookups, grade and ownership filters, the price
// merge at scene start, the endless stage sets, the rank estimate and fitting the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/platform/kv_store.h"
#include "tests/data/fake_clock.h"
#include "tests/data/sample_records.h"
#include "tests/platform/temp_dir.h"

namespace bf {
namespace {

Cups Cup(const std::string& key, int grade, int goldCost = 0) {
  Cups c;
  c.cupKey = key;
  c.grade = grade;
  c.goldCost = goldCost;
  return c;
}

Faces Face(const std::string& id, int videocount) {
  Faces f;
  f.faceId = id;
  f.videocount = videocount;
  return f;
}

// A main scene with both controllers; the record is a new one (no store).
struct MainScene {
  Scene scene;
  FakeClock clock{2026, 3, 20};
  DataControl* data = nullptr;
  ResourceControl* res = nullptr;

  // Builds both controllers under one root. resourcesFirst swaps the order in which they are
  // created, for the test that needs the record fitted either way round. A store, when given, must
  // already hold the saved text, since the record is read before this constructor returns.
  explicit MainScene(uint64_t seed = 1, int stages = 100, bool resourcesFirst = false,
                     KeyValueStore* store = nullptr)
      : scene(seed) {
    scene.Instantiate({"Main", [&](GameObject& root) {
      auto addData = [&] {
        data = root.AddChild("Data")->AddComponent<DataControl>();
        data->clock = clock.fn();
        data->SetStore(store);
        // Each row is key, videos needed, gold. CUP_UNPRICED is in the catalogue below but has no
        // row here, and CUP_BIG is authored there with grade 5, above the highest grade in use.
        data->cupDatas = {{"CUP_001", 1, 0},     {"CUP_A", 3, 1500},  {"CUP_B", 5, 3000},
                          {"CUP_L1", 10, 8000},  {"CUP_L2", 10, 8000}, {"CUP_BIG", 2, 99}};
      };
      auto addResources = [&] {
        res = root.AddChild("Resources")->AddComponent<ResourceControl>();
        res->cupData = {Cup("CUP_001", 1), Cup("CUP_A", 1), Cup("CUP_UNPRICED", 1, 777), Cup("CUP_B", 2),
                        Cup("CUP_L1", 3), Cup("CUP_L2", 3), Cup("CUP_BIG", 5)};
        res->faceData = {Face("FACE_001", 0), Face("FACE_002", 3), Face("FACE_003", 5)};
        res->stageList.resize(stages);
      };
      if (resourcesFirst) {
        addResources();
        addData();
      } else {
        addData();
        addResources();
      }
    }});
  }
  // One frame is enough to run the components' start, which is when the price rows reach the cups.
  void Start() { scene.Tick(1.0f / 60); }
  static std::vector<std::string> Keys(const std::vector<Cups*>& cups) {
    std::vector<std::string> out;
    for (const Cups* c : cups) out.push_back(c->cupKey);
    return out;
  }
};

using Keys = std::vector<std::string>;

TEST(ResourceControl, PricesMergeWhenTheSceneStartsAndGradesAreHeldAtThree) {
  MainScene cat;
  EXPECT_EQ(ResourceControl::_instance, cat.res);
  EXPECT_EQ(cat.res->GetCup("CUP_A")->videocount, -1);  // construction default until start
  cat.Start();
  const Cups* a = cat.res->GetCup("CUP_A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->videocount, 3);
  EXPECT_EQ(a->goldCost, 1500);
  const Cups* unpriced = cat.res->GetCup("CUP_UNPRICED");
  EXPECT_EQ(unpriced->videocount, -1);
  EXPECT_EQ(unpriced->goldCost, 777);  // keeps what it was authored with
  // Grade 5 is brought down to 3, so the cup turns up in the grade 3 list.
  EXPECT_EQ(cat.res->GetCup("CUP_BIG")->grade, 3);
  EXPECT_EQ(cat.res->GetCup("CUP_B")->grade, 2);
  EXPECT_EQ(cat.res->GetCup("CUP_NONE"), nullptr);
  EXPECT_EQ(cat.res->GetFace("FACE_002")->videocount, 3);
  EXPECT_EQ(cat.res->GetFace("FACE_NONE"), nullptr);
}

TEST(ResourceControl, CupsByGradeKeepCollectionOrderAndSkipUnpricedAndOwned) {
  MainScene cat;
  cat.Start();
  // USER_DATA is static and the filters read it live, so counts added here change the next lookup
  // without another frame.
  UserData& d = DataControl::USER_DATA;
  d.AddSkinViewCount("CUP_A", 2);   // in progress: not owned
  d.AddSkinViewCount("CUP_L1", 10);  // owned
  struct Case {
    int grade;
    bool exclude;
    Keys want;
  };
  // A cup is owned once its recorded count reaches its videocount: CUP_A stands at 2 of 3 and is
  // still offered, CUP_L1 at 10 of 10 is not. Results follow the order of cupData, and grades 0
  // and 4 match nothing.
  const std::vector<Case> cases = {
      {1, false, {"CUP_001", "CUP_A"}},
      {1, true, {"CUP_A"}},  // CUP_001 is owned from the start, CUP_UNPRICED never offered
      {2, false, {"CUP_B"}},
      {3, false, {"CUP_L1", "CUP_L2", "CUP_BIG"}},
      {3, true, {"CUP_L2", "CUP_BIG"}},
      {4, false, {}},
      {0, false, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MainScene::Keys(cat.res->GetCupsByGrade(c.grade, c.exclude)), c.want)
        << "grade " << c.grade << (c.exclude ? " without owned" : "");

  // CUP_L2 reaches 10 of 10 and CUP_BIG 2 of 2, which leaves grade 3 with nothing to offer.
  d.AddSkinViewCount("CUP_L2", 10);
  d.AddSkinViewCount("CUP_BIG", 2);
  EXPECT_TRUE(cat.res->GetCupsByGrade(3, true).empty());
}

TEST(ResourceControl, FacesFilterOnlyByOwnership) {
  MainScene cat;
  cat.Start();
  auto ids = [](const std::vector<Faces*>& faces) {
    Keys out;
    for (const Faces* f : faces) out.push_back(f->faceId);
    return out;
  };
  EXPECT_EQ(ids(cat.res->GetFaces(false)), (Keys{"FACE_001", "FACE_002", "FACE_003"}));
  EXPECT_EQ(ids(cat.res->GetFaces(true)), (Keys{"FACE_002", "FACE_003"}));
  DataControl::USER_DATA.AddFaceViewCount("FACE_003", 5);
  // Two of three views do not make the face owned, while FACE_003 above reached five of five.
  DataControl::USER_DATA.AddFaceViewCount("FACE_002", 2);
  EXPECT_EQ(ids(cat.res->GetFaces(true)), (Keys{"FACE_002"}));
  // A face with videocount 0 is never offered, even when the record has no count for it.
  DataControl::USER_DATA.possesionsFace = Json::object();
  EXPECT_EQ(ids(cat.res->GetFaces(true)), (Keys{"FACE_002", "FACE_003"}));
}

TEST(ResourceControl, EndlessSetsHoldTheirStagesInANewOrder) {
  // A controller built outside a scene keeps its sets in their written order, which makes it the
  // reference for the shuffled ones in the scene below.
  ResourceControl fresh;
  ASSERT_EQ(fresh.infiniteSets().size(), 10u);
  EXPECT_EQ(fresh.infiniteSets()[3].availables, (std::vector<int32_t>{32, 33, 34, 37, 38, 39}));
  EXPECT_EQ(fresh.infiniteSets()[9].availables, (std::vector<int32_t>{90, 91, 92, 93, 94, 95, 97, 98, 99}));

  MainScene cat;
  // A shuffle may leave a set as it was, so one changed set out of ten is enough.
  bool anyMoved = false;
  for (size_t i = 0; i < 10; ++i) {
    std::vector<int32_t> now = cat.res->infiniteSets()[i].availables;
    const std::vector<int32_t>& before = fresh.infiniteSets()[i].availables;
    anyMoved = anyMoved || now != before;
    // The list is a copy, so sorting it leaves the controller's order alone. The reference lists
    // are ascending, so a match means that no stage was lost, added or repeated.
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, before) << "set " << i;
  }
  EXPECT_TRUE(anyMoved);
}

TEST(ResourceControl, EndlessChoiceFollowsTheBandsOfDifficulty) {
  MainScene cat;
  const auto& sets = cat.res->infiniteSets();
  for (int diff = 0; diff < 50; ++diff) {
    // Five difficulties share a set, while the position is the last digit, held at the set's end.
    // Difficulty 23 gives set 4, position 3. Difficulty 7 gives set 1, position 7, which is past
    // its seven stages and becomes 6.
    const auto& set = sets[diff / 5].availables;
    const size_t pos = std::min<size_t>(diff % 10, set.size() - 1);
    EXPECT_EQ(cat.res->GetInfiniteStageIndexWithDifficulty(diff), set[pos]) << "difficulty " << diff;
  }
  // The named cases: 7 takes the last of set 1, 17 the last of set 3.
  EXPECT_EQ(cat.res->GetInfiniteStageIndexWithDifficulty(7), sets[1].availables[6]);
  EXPECT_EQ(cat.res->GetInfiniteStageIndexWithDifficulty(17), sets[3].availables[5]);

  std::set<int32_t> deep;
  // From 50 on the stage is a random draw from sets 7 and 8. With 2000 draws a missed stage is
  // very unlikely, and the scene's fixed seed keeps the outcome the same on each run.
  for (int i = 0; i < 2000; ++i) deep.insert(cat.res->GetInfiniteStageIndexWithDifficulty(50 + i % 30));
  std::set<int32_t> both;
  for (int s : {7, 8})
    for (int32_t v : sets[s].availables) both.insert(v);
  EXPECT_EQ(deep, both);  // every stage of sets 7 and 8, nothing else
  // Set 9 holds the stages from 90 up and is first reached at difficulty 45; 44 still falls in set
  // 8.
  for (int diff = 0; diff < 45; ++diff) EXPECT_LT(cat.res->GetInfiniteStageIndexWithDifficulty(diff), 90);
}

TEST(ResourceControl, SeededScenesShuffleAndDrawAlike) {
  // Builds a new scene from the seed and records what chance decides: the first shuffle, then,
  // after a second one, the picks for difficulties 0 to 79. Running seed 7 twice also shows that
  // nothing carries over from one scene to the next.
  auto run = [](uint64_t seed) {
    MainScene cat(seed);
    std::vector<int32_t> out;
    for (const auto& s : cat.res->infiniteSets())
      out.insert(out.end(), s.availables.begin(), s.availables.end());
    cat.res->ScrambleInfiniteSet();  // the next endless run
    for (int diff = 0; diff < 80; ++diff) out.push_back(cat.res->GetInfiniteStageIndexWithDifficulty(diff));
    return out;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST(ResourceControl, StageSetGetHoldsAtTheLastAndShufflesAPermutation) {
  InfiniteStageSet s({10, 11, 14});
  EXPECT_EQ(s.Get(0), 10);
  EXPECT_EQ(s.Get(2), 14);
  EXPECT_EQ(s.Get(3), 14);
  EXPECT_EQ(s.Get(99), 14);
  std::set<std::vector<int32_t>> orders;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    InfiniteStageSet t({1, 2, 3});
    t.Scramble(seed);
    orders.insert(t.availables);
  }
  EXPECT_EQ(orders.size(), 6u);  // all orders of three turn up
  // The copy is taken before either shuffle, so both start from the same order and the seed alone
  // decides the result.
  InfiniteStageSet a({1, 2, 3, 4, 5, 6, 7, 8}), b = a;
  a.Scramble(42);
  b.Scramble(42);
  EXPECT_EQ(a.availables, b.availables);
}

TEST(ResourceControl, RankComesFromTheCurve) {
  ResourceControl r;
  r.rankCurve = AnimationCurve({{0, 1, 0, -2}, {0.5f, 0.2f, -0.5f, -0.5f}, {1, 0.015625f, 0, 0}});
  // Above the top record of 5000 the rank is 1 whatever the curve says. At exactly 5000 the curve
  // applies, hence the jump to 156.
  EXPECT_EQ(r.GetRankables(6000), 1);
  EXPECT_EQ(r.GetRankables(5000.5f), 1);
  EXPECT_EQ(r.GetRankables(5000), 156);  // 156.25  // curve at 1 times 10000, truncated
  // The score is taken as a share of 5000: 2500 lands on the key at 0.5, and its value 0.2 times
  // 10000 users is 2000.
  EXPECT_EQ(r.GetRankables(2500), 2000);
  EXPECT_EQ(r.GetRankables(0), 10000);
  EXPECT_EQ(r.GetRankables(-50), 10000);
  r.fakeUserCount = 3;
  EXPECT_EQ(r.GetRankables(2500), 0);  // 0.6 truncated toward zero
}

TEST(ResourceControl, StoredRecordIsFittedToTheCatalogueBeforeAnythingStarts) {
  struct Case {
    Json stage, skin, face;
    int wantStage;
    std::string wantSkin, wantFace;
  };
  // With 100 stages the valid indexes are 0 to 99, so -5 becomes 0, and both 100 and 123456 become
  // 99. An id that is unknown, null or empty falls back to CUP_001 or FACE_001.
  const std::vector<Case> cases = {
      {42, "CUP_A", "FACE_002", 42, "CUP_A", "FACE_002"},
      {-5, "CUP_GONE", "FACE_GONE", 0, "CUP_001", "FACE_001"},
      {100, nullptr, nullptr, 99, "CUP_001", "FACE_001"},
      {123456, "", "FACE_003", 99, "CUP_001", "FACE_003"},
  };
  for (bool resourcesFirst : {false, true}) {
    for (const Case& c : cases) {
      // Declaration order matters: locals are destroyed in reverse, so the scene goes before the
      // store it uses, and the store before the directory its file is in.
      test::TempDir dir;
      KeyValueStore store(dir / "save.db");
      Json record = Json::parse(kRichRecord);
      record["lastTryStage"] = c.stage;
      record["currentSkin"] = c.skin;
      record["currentFace"] = c.face;
      store.Set(kUserDataKey, record.dump());
      MainScene cat(1, 100, resourcesFirst, &store);
      // Checked before the first frame: the game controller reads them when it starts.
      const UserData& d = DataControl::USER_DATA;
      EXPECT_EQ(d.lastTryStage, c.wantStage) << record.dump();
      EXPECT_EQ(d.currentSkin, c.wantSkin);
      EXPECT_EQ(d.currentFace, c.wantFace);
    }
  }
}

TEST(ResourceControl, StageListFilledAfterCreationIsStillClampedAtSceneStart) {
  MainScene cat(1, 0);
  DataControl::USER_DATA.lastTryStage = 30;
  cat.res->FitRecord(DataControl::USER_DATA);
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 30);  // no stages yet: nothing to clamp into
  cat.res->stageList.resize(10);
  // The start fits the record again, now against ten stages, so 30 becomes the last index, 9.
  cat.Start();
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 9);
}

TEST(ResourceControl, FacesFindTheirFramesByAnimationKey) {
  Faces f;
  // The lists get one to seven frames, so a key that led to the wrong list would show up in the
  // size checks below.
  for (int i = 0; i < 7; ++i) f.FramesFor(kFaceAnimationKeys[i])->resize(i + 1);
  EXPECT_EQ(f.FramesFor("cupFaceSmirk"), nullptr);
  EXPECT_TRUE(f.GetSprites("cupFaceBasic").empty());  // before Init
  f.Init();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f.GetSprites(kFaceAnimationKeys[i]).size(), static_cast<size_t>(i + 1));
  EXPECT_EQ(&f.GetSprites("cupFaceLaugh"), &f.ingameLaugh);
  EXPECT_TRUE(f.GetSprites("cupFaceSmirk").empty());
  // A copy looks up its own lists.
  Faces copy = f;
  // If the copy's lookup still led to the lists of f, this clear would not show in what the copy
  // returns.
  copy.ingameDeath.clear();
  EXPECT_TRUE(copy.GetSprites("cupFaceDeath").empty());
  EXPECT_EQ(f.GetSprites("cupFaceDeath").size(), 2u);
}

TEST(ResourceControl, SettingsAndColoursHaveTheirDefaults) {
  ResourceControl r;
  EXPECT_EQ(r.INFINITY_MODE_ENTER_LEVEL, 30);
  EXPECT_EQ(r.GOLD_PER_STAGE, 30);
  EXPECT_EQ(r.GACHA_PROBABLITY_ON_TRY, (std::vector<float>{8, 8, 8, 14, 14, 14, 16, 14, 100}));
  EXPECT_EQ(r.fakeUserCount, 10000);
  EXPECT_EQ(r.fakeTopUserRecord, 5000);
  EXPECT_EQ(ResourceControl::colorWhiteZero, (Color{1, 1, 1, 0}));
  EXPECT_EQ(ResourceControl::colorWhiteFull, (Color{1, 1, 1, 1}));
  EXPECT_EQ(ResourceControl::colorBlackZero, (Color{0, 0, 0, 0}));
  EXPECT_EQ(ResourceControl::colorBlackHalf, (Color{0, 0, 0, 0.5f}));
  EXPECT_EQ(Cups{}.videocount, -1);
  EXPECT_EQ(Faces{}.goldCost, 5000);
}

TEST(AnimationCurve, HermiteBetweenKeysAndHeldOutside) {
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
  // Both slopes equal the rise of 2 over a span of 1, so the Hermite segment is a straight line.
  const AnimationCurve line({{0, 0, 2, 2}, {1, 2, 2, 2}});
  for (float t : {0.0f, 0.25f, 0.5f, 0.9f}) EXPECT_NEAR(line.Evaluate(t), 2 * t, 1e-6f);
  EXPECT_EQ(line.Evaluate(-1), 0);
  EXPECT_EQ(line.Evaluate(3), 2);
  // With zero slopes over a span of 2, time 0.5 becomes u = 0.25, and 3u^2 - 2u^3 gives 0.1875 -
  // 0.03125 = 0.15625.
  const AnimationCurve flat({{0, 0, 0, 0}, {2, 1, 0, 0}});
  EXPECT_NEAR(flat.Evaluate(1), 0.5f, 1e-6f);     // smoothstep through the middle
  EXPECT_NEAR(flat.Evaluate(0.5f), 0.15625f, 1e-6f);
  EXPECT_EQ(AnimationCurve({{1, 4, 0, 0}}).Evaluate(0), 4);
}

}  // namespace
}  // namespace bf
