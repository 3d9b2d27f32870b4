// The shipped catalogue files: they load, hold what the game needs, and a broken copy of any
// of them stops with the file and the field named.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/catalogue_loader.h"
#include "data/cup_art.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "tests/platform/temp_dir.h"

namespace bf {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempDir;
using test::WriteText;

const std::string kContent = std::string(BF_SOURCE_DIR) + "/content";

// Loaded on the first call and then shared by the tests that only read it. Its pictures may
// already have been drawn by an earlier test, so tests about when drawing happens load a catalogue
// of their own.
const Catalogue& Shipped() {
  static const Catalogue c = LoadCatalogue(kContent);
  return c;
}

// Alpha is the top byte of a pixel. Only values above 128 count, so faint edge pixels are left
// out.
int OpaquePixels(const Image& img) {
  int n = 0;
  for (uint32_t px : img.pixels) n += (px >> 24) > 128;
  return n;
}

TEST(Catalogue, ShippedCupsCoverEveryGradeWithArtAndPrices) {
  const Catalogue& c = Shipped();
  // Indexed by grade itself, 1 to 3, so slot 0 stays unused. The range asserts in the loop must
  // come before the increment, or a bad grade would write outside the array.
  int perGrade[4] = {0, 0, 0, 0};
  std::set<std::string> priced;
  for (const CupData& p : c.prices) priced.insert(p.cupKey);
  for (const Cups& cup : c.cups) {
    SCOPED_TRACE(cup.cupKey);
    ASSERT_GE(cup.grade, 1);
    ASSERT_LE(cup.grade, 3);
    ++perGrade[cup.grade];
    EXPECT_TRUE(priced.count(cup.cupKey));
    EXPECT_TRUE(cup.cupIngamePrefab.build == nullptr);  // the game fills it
    ASSERT_TRUE(cup.cupImage.valid());
    EXPECT_EQ(cup.cupImage.texture->width, kCupArtSize);
    EXPECT_GT(OpaquePixels(*cup.cupImage.texture), kCupArtSize * kCupArtSize / 5);
    ASSERT_TRUE(cup.cupSiluette.valid());
    // The silhouette covers the whole cup, glass and all, and nothing beside it.
    const Image& pic = *cup.cupImage.texture;
    // Both pictures are compared index by index below, which is why equal pixel counts are
    // asserted first.
    const Image& sil = *cup.cupSiluette.texture;
    ASSERT_EQ(sil.pixels.size(), pic.pixels.size());
    int uncovered = 0, outside = 0;
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
      // A solid picture pixel, say alpha 200, needs at least 128 in the silhouette. The outside
      // count looks only at picture pixels with alpha 0, so soft edges from 1 to 128 may go either
      // way.
      uncovered += (pic.pixels[i] >> 24) > 128 && (sil.pixels[i] >> 24) < 128;
      outside += (pic.pixels[i] >> 24) == 0 && (sil.pixels[i] >> 24) > 128;
    }
    EXPECT_EQ(uncovered, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(cup.waterColor.a, 1.0f);
  }
  EXPECT_GE(perGrade[1], 3);  // the starting cup and two more
  EXPECT_GE(perGrade[2], 2);
  EXPECT_GE(perGrade[3], 2);
  auto legend = std::find_if(c.cups.begin(), c.cups.end(), [](const Cups& x) { return x.cupKey == "CUP_LEGEND_002"; });
  ASSERT_NE(legend, c.cups.end());
  EXPECT_EQ(legend->grade, 3);
  EXPECT_EQ(c.cups.front().cupKey, "CUP_001");
}

TEST(Catalogue, ShippedFacesAnimateInEveryAnimation) {
  const Catalogue& c = Shipped();
  ASSERT_GE(c.faces.size(), 3u);
  EXPECT_EQ(c.faces.front().faceId, "FACE_001");
  std::set<std::vector<uint32_t>> firstFrames;
  // Taken by value because Init is called on the record and the shared catalogue is const.
  for (Faces f : c.faces) {
    f.Init();
    for (const char* key : kFaceAnimationKeys) {
      SCOPED_TRACE(f.faceId + " " + key);
      const std::vector<Sprite>& frames = f.GetSprites(key);
      ASSERT_GE(frames.size(), 2u);
      // Frames with the same pixels collapse into one entry, so a size of 2 proves that at least
      // two frames differ.
      std::set<std::vector<uint32_t>> distinct;
      for (const Sprite& s : frames) {
        ASSERT_TRUE(s.valid());
        EXPECT_EQ(s.texture->width, kFaceFrameSize);
        EXPECT_GT(OpaquePixels(*s.texture), 50);
        distinct.insert(s.texture->pixels);
      }
      EXPECT_GE(distinct.size(), 2u);  // it moves
    }
    // One entry per distinct look: two faces with the same first basic frame would make the set
    // smaller than the face list.
    firstFrames.insert(f.GetSprites("cupFaceBasic")[0].texture->pixels);
  }
  EXPECT_EQ(firstFrames.size(), c.faces.size());  // every face looks like itself
}

TEST(Catalogue, ShippedChaptersBackgroundsButtonsAndRank) {
  const Catalogue& c = Shipped();
  EXPECT_GE(c.themecolors.size(), static_cast<size_t>(kMinChapters));
  for (const StageThemeColor& t : c.themecolors) EXPECT_TRUE(t.lockerImage.valid());
  ASSERT_EQ(c.backgrounds.size(), 5u);
  for (const Sprite& bg : c.backgrounds) {
    ASSERT_TRUE(bg.valid());
    EXPECT_EQ(bg.texture->height, kBackgroundHeight);
    // With the height already checked, the count falls short if the background is narrower than it
    // should be or has a see-through pixel.
    EXPECT_EQ(OpaquePixels(*bg.texture), kBackgroundWidth * kBackgroundHeight);
  }
  EXPECT_TRUE(c.ableBtnSpr.valid());
  EXPECT_TRUE(c.disableBtnSpr.valid());

  // Used outside any scene: the curve is handed over by hand and no hook has run.
  ResourceControl r;
  r.rankCurve = c.rankCurve;
  EXPECT_EQ(r.GetRankables(0), r.fakeUserCount);
  EXPECT_EQ(r.GetRankables(5000), 1);
  // Starts from the worst rank, the one at 0 m, so the first step at 10 m already has something to
  // be compared with. Each later step is compared with the one before it, which catches a bump
  // anywhere along the curve and not just at its ends.
  int last = r.GetRankables(0);
  for (float m = 10; m <= 5000; m += 10) {
    const int rank = r.GetRankables(m);
    EXPECT_LE(rank, last) << m << " m";  // higher never ranks worse
    EXPECT_GE(rank, 1);
    last = rank;
  }
}

TEST(Catalogue, AppliedToTheControllersTheGameFindsItsCupsAndFaces) {
  Scene scene;
  scene.Instantiate({"Main", [](GameObject& root) {
    // Filled inside the build callback, so the records are in place before the controllers'
    // OnCreate hooks run.
    Shipped().ApplyTo(*root.AddChild("Data")->AddComponent<DataControl>());
    Shipped().ApplyTo(*root.AddChild("Resources")->AddComponent<ResourceControl>());
  }});
  // One frame lets the hooks that wait for a first Tick run before the controllers are asked for
  // anything.
  scene.Tick(1.0f / 60);
  ResourceControl& res = *ResourceControl::_instance;
  const Cups* legend = res.GetCup("CUP_LEGEND_002");
  ASSERT_NE(legend, nullptr);
  auto price = std::find_if(Shipped().prices.begin(), Shipped().prices.end(),
                            [](const CupData& p) { return p.cupKey == "CUP_LEGEND_002"; });
  ASSERT_NE(price, Shipped().prices.end());
  // Costs are kept in the price list and joined to cups by key, so the cup the game finds must
  // carry the numbers of the price row with the same cupKey.
  EXPECT_EQ(legend->videocount, price->videoCount);
  EXPECT_EQ(legend->goldCost, price->goldCost);
  // With true the list leaves out cups the player owns. The legend is not owned in a new record,
  // so it must still be there; in grade 1 the starting cup drops out and the list gets shorter.
  const std::vector<Cups*> top = res.GetCupsByGrade(3, true);
  EXPECT_NE(std::find(top.begin(), top.end(), legend), top.end());
  EXPECT_TRUE(res.GetCupsByGrade(1, true).size() < res.GetCupsByGrade(1, false).size());  // CUP_001 owned
  // No store was given to the data controller, so this is the new player's record. The cup and
  // face it names must exist in the shipped files, or a first run would have nothing to show.
  ASSERT_NE(res.GetCup(*DataControl::USER_DATA.currentSkin), nullptr);
  const Faces* face = res.GetFace(*DataControl::USER_DATA.currentFace);
  ASSERT_NE(face, nullptr);
  EXPECT_FALSE(face->GetSprites("cupFaceTension").empty());
  EXPECT_EQ(res.bgList.size(), 5u);
}

// Loading draws no picture: each is drawn when a screen first shows it, once for every copy
// of the record, and comes out as the picture its record describes.
TEST(Catalogue, PicturesAreDrawnWhenFirstShownAsTheirRecordsDescribe) {
  // A fresh load, since the shared catalogue may already hold drawn pictures.
  const Catalogue c = LoadCatalogue(kContent);
  // Holds pointers into the catalogue, not copies, so the check looks at the very sprites that
  // were loaded.
  std::vector<const Sprite*> all;
  for (const Cups& cup : c.cups) all.insert(all.end(), {&cup.cupImage, &cup.cupSiluette});
  for (const Faces& f : c.faces)
    for (const auto* list : {&f.ingameBasic, &f.ingameDeath, &f.ingameDrop, &f.ingameDropFar, &f.ingameIrritancy,
                             &f.ingameLaugh, &f.ingameTension})
      for (const Sprite& s : *list) all.push_back(&s);
  for (const Sprite& bg : c.backgrounds) all.push_back(&bg);
  for (const StageThemeColor& t : c.themecolors) all.push_back(&t.lockerImage);
  all.insert(all.end(), {&c.ableBtnSpr, &c.disableBtnSpr});
  // drawn() only asks; reaching the pixels through get() or the arrow would draw the picture and
  // spoil the check.
  for (const Sprite* s : all) EXPECT_FALSE(s->texture.drawn()) << s->name;

  // Copied before anything is drawn. The picture is then drawn through the copy, and the original
  // must report it as drawn and give the same address.
  const Catalogue copy = c;
  const Cups& cup = c.cups[3];
  const Image* pixels = copy.cups[3].cupImage.texture.get();
  EXPECT_TRUE(cup.cupImage.texture.drawn());
  EXPECT_EQ(cup.cupImage.texture.get(), pixels);
  // Drawn again here directly from the record's shape, paint and water colour, so the deferred
  // drawing is held against a separate result.
  EXPECT_EQ(pixels->pixels, DrawCupPicture(cup.shape, cup.paint, cup.waterColor, kCupArtSize).pixels);
  // The silhouette is made from the finished picture, not from the shape, so the picture's pixels
  // are the input here too.
  EXPECT_EQ(cup.cupSiluette.texture->pixels, DrawCupSilhouette(*pixels, Color::Bytes(40, 44, 56)).pixels);
  EXPECT_FALSE(c.cups[4].cupImage.texture.drawn());  // only what was asked for
  // Every face frame from its own style and frame, not the last one read.
  const Faces& first = c.faces.front();
  const Faces& last = c.faces.back();
  EXPECT_NE(first.ingameBasic.front().texture->pixels, last.ingameBasic.front().texture->pixels);
  EXPECT_NE(first.ingameLaugh.front().texture->pixels, first.ingameLaugh.back().texture->pixels);
}

// The collection's art drawn aside (as a window does after its first frame) is the art the
// main thread draws.
TEST(Catalogue, CollectionArtDrawnAsideIsTheSame) {
  Scene scene;
  // Two separate loads are needed: copies of one catalogue share their drawn pictures, and the
  // comparison would then hold a picture against itself. The same sharing is why drawing on the
  // controller's copies shows up in this catalogue.
  const Catalogue aside = LoadCatalogue(kContent);
  ResourceControl* res = nullptr;
  scene.Instantiate({"Main", [&](GameObject& root) {
    res = root.AddChild("Resources")->AddComponent<ResourceControl>();
    aside.ApplyTo(*res);
  }});
  DrawCollectionArtAside(*res);
  const Catalogue here = LoadCatalogue(kContent);
  // Serves as the finish mark for the side thread, so it must be the last picture that thread
  // draws; were another drawn after it, the asserts below could run too early. The wait checks it
  // up to 30,000 times, 2 ms apart, so it gives up after about a minute.
  auto lastDrawn = [&] { return aside.faces.back().ingameBasic.front().texture.drawn(); };
  // Generous: on a machine busy with other work the side thread may take many seconds.
  for (int n = 0; n < 30000 && !lastDrawn(); ++n) usleep(2000);
  for (size_t i = 0; i < here.cups.size(); ++i) {
    SCOPED_TRACE(here.cups[i].cupKey);
    // Must be asked before the pixels are touched: reading them would draw a missing picture on
    // this thread and hide that the side thread had skipped it.
    ASSERT_TRUE(aside.cups[i].cupSiluette.texture.drawn());
    EXPECT_EQ(aside.cups[i].cupImage.texture->pixels, here.cups[i].cupImage.texture->pixels);
    EXPECT_EQ(aside.cups[i].cupSiluette.texture->pixels, here.cups[i].cupSiluette.texture->pixels);
  }
  for (size_t i = 0; i < here.faces.size(); ++i) {
    ASSERT_TRUE(aside.faces[i].ingameBasic.front().texture.drawn()) << here.faces[i].faceId;
    EXPECT_EQ(aside.faces[i].ingameBasic.front().texture->pixels, here.faces[i].ingameBasic.front().texture->pixels);
    // Laugh frames and backgrounds must stay undrawn, which shows that the side thread keeps to
    // its own share of the art.
    EXPECT_FALSE(aside.faces[i].ingameLaugh.front().texture.drawn()) << "only what the collection shows";
  }
  EXPECT_FALSE(aside.backgrounds.front().texture.drawn());
}

// A copy of the shipped content with one file changed.
struct Broken {
  // Name inside the catalogue folder; the test joins it to the path of the temporary copy.
  const char* file;
  std::function<void(Json&)> change;  // or, when empty, the file's text is `text`
  const char* text;
  // Full path of the field as the error must report it, compared exactly, with list positions
  // counted from 0.
  const char* field;
  // Only a piece of the message, so the wording around it can change without touching the table.
  const char* says;
};

// at() throws for a position past the end, so a case aimed at a record that is not there fails
// loudly instead of changing something else.
Json& Nth(Json& list, size_t i) { return list.at(i); }

TEST(Catalogue, BrokenFilesNameTheFileAndTheField) {
  // Each row makes one fault, so the error can only be about that one. The cases that erase a
  // chapter or a background work only while the shipped list has exactly the minimum of 5: with a
  // sixth chapter the broken copy would load and the row would fail. A fault in the animations
  // shared by all faces may be reported at the first face that lacks one, as with cupFaceDeath,
  // which is named at faces[0].
  const std::vector<Broken> cases = {
      {"cups.json", nullptr, "{ \"cups\": [ {\"cupKey\": ", "top level", "not valid JSON"},
      {"cups.json", nullptr, "[]", "top level", "expected an object"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 2)["waterColor"] = "blue"; }, "", "cups[2].waterColor", "colour"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 2)["waterColor"] = "#12345G"; }, "", "cups[2].waterColor", "colour"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 0).erase("cupKey"); }, "", "cups[0].cupKey", "missing"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 1)["cupKey"] = "CUP_001"; }, "", "cups[1].cupKey", "twice"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 3)["grade"] = "high"; }, "", "cups[3].grade", "whole number"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 3)["grade"] = 0; }, "", "cups[3].grade", "from 1"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 3)["grade"] = 2.5; }, "", "cups[3].grade", "whole number"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 4)["colour"] = "#FFFFFF"; }, "", "cups[4].colour", "unknown field"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 5)["image"] = "no_such_cup"; }, "", "cups[5].image", "no usable picture"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 5)["image"] = "../catalogue/cups"; }, "", "cups[5].image",
       "no usable picture"},
      {"cups.json",
       [](Json& j) {
         // The cup is looked up by key so that its place in the file may change. Erasing moves the
         // next cup into position i and the loop passes over it, which does no harm because the
         // loader refuses a key used twice.
         for (size_t i = 0; i < j["cups"].size(); ++i)
           if (j["cups"][i]["cupKey"] == "CUP_LEGEND_002") j["cups"].erase(i);
       },
       "", "cups", "CUP_LEGEND_002"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 1)["shape"]["profile"] = {{0.5, 0}}; }, "", "cups[1].shape.profile",
       "at least 2"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 1)["shape"]["profile"] = {{0.2, 0}, {0.22, 0.6}}; }, "",
       "cups[1].shape", "holds only"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 1)["shape"]["profile"] = {{0.5, 0.1}, {0.6, 1.1}}; }, "",
       "cups[1].shape", "floor's edge"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 1)["shape"]["profile"] = {{0.5, 0}, {0.6, 1.1}, {0.6, 0.9}}; }, "",
       "cups[1].shape", "rise"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 3)["shape"]["handle"] = {{"y0", 0.8}, {"y1", 0.2}, {"reach", 0.3}}; },
       "", "cups[3].shape", "handle"},
      {"cups.json", [](Json& j) { Nth(j["cups"], 2)["paint"]["pattern"] = "plaid"; }, "", "cups[2].paint.pattern",
       "\"stripes\""},
      {"cups.json", [](Json& j) { Nth(j["cups"], 2)["paint"]["glow"] = true; }, "", "cups[2].paint.glow",
       "unknown field"},
      {"cups.json", [](Json& j) { j["cups"] = Json::array(); }, "", "cups", "at least 1"},
      {"prices.json", [](Json& j) { Nth(j["cupDatas"], 0)["cupKey"] = "CUP_999"; }, "", "cupDatas[0].cupKey",
       "not a cup"},
      {"prices.json", [](Json& j) { Nth(j["cupDatas"], 2)["videoCount"] = -1; }, "", "cupDatas[2].videoCount", "from 0"},
      {"prices.json", [](Json& j) { Nth(j["cupDatas"], 2)["goldCost"] = 1e20; }, "", "cupDatas[2].goldCost",
       "whole number"},
      {"prices.json", [](Json& j) { j["cupDatas"] = Json::object(); }, "", "cupDatas", "list"},
      {"faces.json", [](Json& j) { Nth(j["faces"], 1)["animations"]["cupFaceSmirk"] = j["animations"]["cupFaceBasic"]; },
       "", "faces[1].animations.cupFaceSmirk", "not a face animation"},
      {"faces.json", [](Json& j) { j["animations"].erase("cupFaceDeath"); }, "", "faces[0].animations", "cupFaceDeath"},
      {"faces.json", [](Json& j) { Nth(j["animations"]["cupFaceBasic"], 0)["eyes"] = "googly"; }, "",
       "animations.cupFaceBasic[0].eyes", "\"open\""},
      {"faces.json", [](Json& j) { Nth(j["animations"]["cupFaceDrop"], 1)["look"] = {0.5, 0}; }, "",
       "animations.cupFaceDrop[1].look[0]", "from -0.1"},
      {"faces.json", [](Json& j) { j["animations"]["cupFaceDrop"] = Json::array(); }, "", "animations.cupFaceDrop",
       "at least 1"},
      {"faces.json", [](Json& j) { Nth(j["faces"], 2)["style"]["brows"] = "bushy"; }, "", "faces[2].style.brows",
       "\"thick\""},
      {"faces.json", [](Json& j) { j["faces"].erase(0); }, "", "faces", "FACE_001"},
      {"chapters.json", [](Json& j) { j["themecolors"].erase(0); }, "", "themecolors", "at least 5"},
      {"chapters.json", [](Json& j) { Nth(j["themecolors"], 2).erase("starOnColor"); }, "",
       "themecolors[2].starOnColor", "missing"},
      {"chapters.json", [](Json& j) { Nth(j["themecolors"], 4)["lockerImage"] = "nothing"; }, "",
       "themecolors[4].lockerImage", "no usable picture"},
      {"rank_curve.json", [](Json& j) { Nth(j["keys"], 2)["time"] = 0.01; }, "", "keys[2].time", "rise"},
      {"rank_curve.json", [](Json& j) { Nth(j["keys"], 1)["value"] = "half"; }, "", "keys[1].value", "number"},
      {"backgrounds.json", [](Json& j) { j["backgrounds"].erase(4); }, "", "backgrounds", "at least 5"},
      {"backgrounds.json", [](Json& j) { Nth(j["backgrounds"], 1).erase("top"); }, "", "backgrounds[1].top", "missing"},
      {"buttons.json", [](Json& j) { j["ableBtnSpr"]["radius"] = 999; }, "", "ableBtnSpr.radius", "from 0"},
      {"buttons.json", [](Json& j) { j.erase("disableBtnSpr"); }, "", "disableBtnSpr", "missing"},
  };
  for (const Broken& c : cases) {
    // A new folder for each case, so no earlier change is left in the files.
    TempDir dir;
    // The loader is given a whole content folder, and the records name pictures, so the art is
    // copied along with the catalogue. Without it a case could stop on a missing picture instead
    // of its own fault.
    fs::copy(kContent + "/catalogue", dir / "catalogue", fs::copy_options::recursive);
    fs::copy(kContent + "/art", dir / "art", fs::copy_options::recursive);
    const std::string path = dir / ("catalogue/" + std::string(c.file));
    // An empty std::function tests as false. Those rows write their text as it is, the only way to
    // store something that is not valid JSON.
    if (c.change) {
      Json j = Json::parse(ReadText(path));
      c.change(j);
      WriteText(path, j.dump(2));
    } else {
      WriteText(path, c.text);
    }
    SCOPED_TRACE(std::string(c.file) + " " + c.field);
    try {
      LoadCatalogue(dir.path());
      // Reached only when the broken copy loads. It records a failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const CatalogueError& e) {
      EXPECT_EQ(e.file(), path);
      EXPECT_EQ(e.field(), c.field);
      const std::string what = e.what();
      // rfind with position 0 can match only at the start, so a result of 0 means the message
      // begins with the path, then the field, as in "<path>: cups[3].grade: ".
      EXPECT_EQ(what.rfind(path + ": " + c.field + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

// The bare library message used to stop the start, naming neither the file nor the field;
// 100,000 nested lists crashed it.
TEST(Catalogue, NumbersPastADoubleAndDeepNestingNameTheFileAndTheField) {
  // What stands in for the fourth cup's grade in the shipped file's text.
  struct Case {
    // The grade is raw text, pasted into the file without quotes; the field is only the beginning
    // of the expected path. The 70 brackets sit inside the top object, the cup list and the cup,
    // 73 levels in all and past the limit of 64. They are never closed, so the depth must be
    // refused before the missing ends are noticed.
    std::string grade, field, says;
  } cases[] = {
      {"1e999", "cups[3].grade", "a number too large to read"},
      {"-1E+400", "cups[3].grade", "a number too large to read"},
      {std::string(70, '['), "cups[3].grade[0][0][0][0][0][0]", "nested deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grade.substr(0, 10));
    TempDir dir;
    fs::copy(kContent + "/catalogue", dir / "catalogue", fs::copy_options::recursive);
    fs::copy(kContent + "/art", dir / "art", fs::copy_options::recursive);
    const std::string path = dir / "catalogue/cups.json";
    Json j = Json::parse(ReadText(path));
    // A Json value cannot hold these grades, so a marker string is written first and replaced in
    // the finished text. The 7 characters replaced are the five letters and both quotes, which
    // leaves a bare number or bracket in their place.
    Nth(j["cups"], 3)["grade"] = "GRADE";
    std::string text = j.dump(2);
    text.replace(text.find("\"GRADE\""), 7, c.grade);
    WriteText(path, text);
    try {
      LoadCatalogue(dir.path());
      ADD_FAILURE() << "loaded";
    } catch (const CatalogueError& e) {
      EXPECT_EQ(e.file(), path);
      // Compares the beginning only: the reported path of the nested lists may go on with more [0]
      // steps than the table spells out.
      EXPECT_EQ(e.field().rfind(c.field, 0), 0u) << e.field();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(Catalogue, AMissingFileIsNamed) {
  TempDir dir;
  fs::copy(kContent + "/catalogue", dir / "catalogue", fs::copy_options::recursive);
  fs::copy(kContent + "/art", dir / "art", fs::copy_options::recursive);
  // Removed after a complete copy, so this is the one thing wrong with the folder.
  fs::remove(dir / "catalogue/backgrounds.json");
  try {
    LoadCatalogue(dir.path());
    ADD_FAILURE() << "loaded";
  } catch (const CatalogueError& e) {
    // The whole message is compared here, including the system's own reason. There is no field to
    // blame in a file that cannot be opened, so the place is given as "top level".
    EXPECT_EQ(std::string(e.what()), dir / "catalogue/backgrounds.json" + ": top level: cannot be read (No such file or directory)");
  }
}

}  // namespace
}  // namespace bf
