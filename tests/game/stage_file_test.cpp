// Stage files: what a good file turns into, and the message a broken one stops with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "game/stage_file.h"

namespace bf {
namespace {

// Serves only as the name put in front of error messages: ParseStageText takes its text from a
// string and does not need this file on disk. The index 2 passed along with it matches the number
// 003, since indexes count from 0.
constexpr const char* kFile = "content/stages/003.json";

// A small stage with one of everything the format knows.
const char* kGood = R"({
  "stageName": "Ropes",
  "minWater": 20, "star1water": 40, "star2water": 70, "star3water": 92,
  "isRewardBoostStage": true, "keyEarnAmount": 5,
  "cup": {"position": [0, 4]},
  "goal": {"name": "Tray", "position": [0, -3], "goalPoint": [0, -3.2],
           "shape": {"type": "box", "size": [2, 0.3]}},
  "meter": {"position": [-2.5, 1]},
  "objects": [
    {"name": "Plank", "position": [0, 2.5], "rotation": 90,
     "shape": {"type": "box", "size": [2, 0.25]}, "flags": {"isFixedObject": true}},
    {"name": "Wedge", "position": [1, 0], "look": "unbreakable",
     "shape": {"type": "polygon", "points": [[0, 0], [0, 1], [1, 0]]},
     "flags": {"isFixedObject": true, "isUnbreakable": true}},
    {"name": "Lift", "position": [0, 1], "shape": {"type": "box", "size": [1.5, 0.2]},
     "flags": {"isFloatingObject": true, "floatingSpeed": -2},
     "wayPoints": [[-1, 1], [1, 1]]},
    {"name": "Weight", "position": [1.5, 3], "shape": {"type": "circle", "radius": 0.3},
     "body": {"type": "dynamic", "gravityScale": 2}},
    {"name": "Balloon", "position": [1.5, 4.5], "look": "balloon",
     "shape": {"type": "circle", "radius": 0.4},
     "body": {"gravityScale": -0.5},
     "rope": {"connectedBody": "Weight", "anchor": [0, -0.4], "connectedAnchor": [0, 0.3]}},
    {"name": "Loose", "position": [-1.5, 4.5], "shape": {"type": "circle", "radius": 0.4},
     "rope": {"connectedBody": null}},
    {"name": "Swing", "position": [-2, 2], "shape": {"type": "box", "size": [0.5, 0.5]},
     "distanceJoint": {"fixedPoint": [-2, 4], "maxDistanceOnly": true}}
  ],
  "starLines": [{"y": 1.5, "number": 2}]
})";

// Parses kGood once and follows its parts into StageDef. Much of what is checked is not written in
// the text but filled in by the parser: name prefixes, flags, looks and body types.
TEST(StageFile, ReadsEveryPartOfAStage) {
  StageDef s = ParseStageText(kGood, kFile, 2);
  EXPECT_EQ(s.stageName, "Ropes");
  EXPECT_EQ(s.minWater, 20);
  EXPECT_EQ(s.star1water, 40);
  EXPECT_EQ(s.star2water, 70);
  EXPECT_EQ(s.star3water, 92);
  EXPECT_TRUE(s.isRewardBoostStage);
  EXPECT_EQ(s.keyEarnAmount, 5);
  EXPECT_EQ(s.cupPosition, Vec2(0, 4));
  // The file says only "Tray" and gives the goal no flags. The parser adds the prefix, both flags
  // and the look, so a stage author cannot forget them.
  EXPECT_EQ(s.goal.name, "GOAL_Tray");
  EXPECT_TRUE(s.goal.flags.isGoal);
  EXPECT_TRUE(s.goal.flags.isFixedObject);
  EXPECT_EQ(s.goal.look, StageLook::Goal);
  // Given separately from the goal's position at y -3; without the key the position itself is
  // used, as the defaults test shows.
  EXPECT_EQ(s.goalPoint, Vec2(0, -3.2f));
  EXPECT_EQ(s.meterPosition, Vec2(-2.5f, 1));
  ASSERT_EQ(s.objects.size(), 7u);

  const StageObjectDef& plank = s.objects[0];
  // Files give degrees and the definition holds radians, so 90 becomes pi / 2.
  EXPECT_NEAR(plank.rotation, kPi / 2, 1e-6);
  // Without a "look" key the look follows from the flags: a fixed object with no other flag is
  // breakable. Being fixed also does not give it a body, which is why a rope cannot be tied to it.
  EXPECT_EQ(plank.look, StageLook::Breakable);
  EXPECT_FALSE(plank.HasBody());

  const StageObjectDef& wedge = *s.FindObject("Wedge");
  ASSERT_EQ(wedge.shape.kind, ShapeKind::Polygon);
  // Clockwise points come back counter-clockwise.
  float area2 = 0;
  // Summing the cross products round the outline gives twice the signed area. The points as
  // written, (0, 0), (0, 1), (1, 0), give -1; in reversed order they give +1, so the sign shows
  // the winding.
  for (size_t i = 0; i < 3; ++i) area2 += Cross(wedge.shape.points[i], wedge.shape.points[(i + 1) % 3]);
  EXPECT_GT(area2, 0);

  const StageObjectDef& lift = *s.FindObject("Lift");
  // This object has neither "look" nor "body" in the file. The isFloatingObject flag alone brings
  // the look and, below, a kinematic body.
  EXPECT_EQ(lift.look, StageLook::Floating);
  // A negative speed is kept as it is; only 0 is refused.
  EXPECT_FLOAT_EQ(lift.flags.floatingSpeed, -2);
  ASSERT_EQ(lift.wayPoints.size(), 2u);
  ASSERT_TRUE(lift.body);
  EXPECT_EQ(lift.body->type, BodyKind::Kinematic);

  const StageObjectDef& balloon = *s.FindObject("Balloon");
  EXPECT_EQ(balloon.look, StageLook::Balloon);
  ASSERT_TRUE(balloon.rope);
  EXPECT_EQ(balloon.rope->connectedBody, "Weight");
  EXPECT_EQ(balloon.rope->anchor, Vec2(0, -0.4f));
  // The rope in the file has no distance, and the field must show that instead of holding a
  // made-up length.
  EXPECT_FALSE(balloon.rope->distance);
  EXPECT_FLOAT_EQ(balloon.body->gravityScale, -0.5f);

  // A null connectedBody is a valid way to say that the rope is tied to nothing, and it is stored
  // as an empty name. Leaving the key out is an error instead, covered among the broken cases.
  EXPECT_TRUE(s.FindObject("Loose")->rope->connectedBody.empty());
  const StageObjectDef& swing = *s.FindObject("Swing");
  ASSERT_TRUE(swing.distanceJoint);
  EXPECT_EQ(swing.distanceJoint->fixedPoint, Vec2(-2, 4));
  EXPECT_TRUE(swing.distanceJoint->maxDistanceOnly);

  ASSERT_EQ(s.starLines.size(), 1u);
  EXPECT_EQ(s.starLines[0].number, 2);
}

TEST(StageFile, DefaultsAreThoseOfANewStage) {
  // Holds just a cup position and a goal with position and shape, so the values checked below,
  // apart from the goal point's coordinates, come from the parser's defaults.
  StageDef s = ParseStageText(
      R"({"cup": {"position": [0, 2]},
          "goal": {"position": [0, -2], "shape": {"type": "box", "size": [2, 0.3]}}})",
      kFile, 6);
  EXPECT_EQ(s.stageName, "7");  // shown one higher than the index
  EXPECT_EQ(s.minWater, 10);
  EXPECT_EQ(s.keyEarnAmount, 20);
  EXPECT_EQ(s.star1water, 30);
  EXPECT_EQ(s.star2water, 60);
  EXPECT_EQ(s.star3water, 90);
  EXPECT_FALSE(s.isRewardBoostStage);
  EXPECT_EQ(s.goal.name, "GOAL_Platform");
  // With no "goalPoint" key the goal's own position stands in for it.
  EXPECT_EQ(s.goalPoint, Vec2(0, -2));
  EXPECT_TRUE(s.objects.empty());
}

// Replaces the first occurrence of `from` in the good stage.
std::string Broken(const std::string& from, const std::string& to) {
  std::string text = kGood;
  auto at = text.find(from);
  // A pattern that no longer occurs in kGood is reported here; otherwise the unchanged text would
  // be parsed and the failure would point at the parser. The check does not stop the function, so
  // the replace below needs its own test for npos, which std::string::replace would answer with an
  // exception.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// One edit of kGood and the complaint it must cause. The message leaves out the file name, which
// ExpectRefused puts in front. As only the first match of `from` is replaced, it has to be long
// enough to hit the intended object: "radius": 0.3 finds Weight, not Balloon with its 0.4.
struct BrokenCase {
  std::string from, to, message;
};

// The good stage with `from` changed to `to` is refused with "<file>: <message>".
void ExpectRefused(const BrokenCase& c) {
  try {
    ParseStageText(Broken(c.from, c.to), kFile, 2);
    // Reached only if the parser threw nothing.
    ADD_FAILURE() << "accepted: " << c.message;
  } catch (const StageFileError& e) {
    // The whole message is compared, so a case fixes the path to the field and the wording, and
    // also which error is reported first. Changing a message in the parser means changing it here.
    EXPECT_EQ(e.what(), std::string(kFile) + ": " + c.message);
    EXPECT_EQ(e.file(), kFile);
  }
}

TEST(StageFile, BrokenFilesNameTheFileAndTheField) {
  // Object numbers in the messages count from 0 in the order of kGood: Plank 0, Wedge 1, Lift 2,
  // Weight 3, Balloon 4, Loose 5, Swing 6. Some cases break a rule between two fields: star2water
  // 30 falls below star1water 40, and a cup at y -4 lies under the goal point at -3.2. Of the
  // polygons, (0, 0), (1, 1), (2, 2) lie on one line and enclose nothing, while (0.2, 0.2) sits
  // inside the triangle of the other three points and so makes a dent.
  const BrokenCase cases[] = {
      {R"("size": [2, 0.25])", R"("size": [2])", "objects[0].shape.size: expected two numbers"},
      {R"("size": [2, 0.25])", R"("size": [2, -1])", "objects[0].shape.size: expected two positive numbers"},
      {R"("size": [2, 0.3])", R"("size": "wide")", "goal.shape.size: expected two numbers"},
      {R"("radius": 0.3)", R"("radius": 0)", "objects[3].shape.radius: expected a number from 0.01 to 1000"},
      {R"("type": "circle", "radius": 0.3)", R"("type": "blob", "radius": 0.3)",
       "objects[3].shape.type: expected \"box\", \"circle\" or \"polygon\""},
      {R"([[0, 0], [0, 1], [1, 0]])", R"([[0, 0], [1, 1], [2, 2]])",
       "objects[1].shape.points: the points enclose no area"},
      {R"([[0, 0], [0, 1], [1, 0]])", R"([[0, 0], [1, 0], [0.2, 0.2], [0, 1]])",
       "objects[1].shape.points: the polygon must be convex"},
      {R"([[0, 0], [0, 1], [1, 0]])", R"([[0, 0], [1, 0]])", "objects[1].shape.points: expected 3 to 8 points"},
      {R"("rotation": 90,)", R"("rotation": 90, "colour": 1,)", "objects[0].colour: unknown key"},
      {R"("isFixedObject": true})", R"("isFixed": true})", "objects[0].flags.isFixed: unknown key"},
      {R"("isFixedObject": true})", R"("isFixedObject": 1})", "objects[0].flags.isFixedObject: expected true or false"},
      {R"("star3water": 92)", R"("star3water": 92.5)", "star3water: expected a whole number"},
      {R"("star3water": 92)", R"("star3water": 101)", "star3water: expected a whole number from 0 to 100"},
      {R"("star2water": 70)", R"("star2water": 30)", "star2water: must not be below star1water"},
      {R"("cup": {"position": [0, 4]},)", "", "cup: missing"},
      {R"("cup": {"position": [0, 4]})", R"("cup": {"position": [0, -4]})",
       "cup.position: the cup must start above the goal point"},
      {R"({"name": "Plank", )", R"({)", "objects[0].name: missing"},
      {R"({"name": "Wedge")", R"({"name": "Plank")", "objects[1].name: another object already has this name"},
      {R"({"name": "Wedge")", R"({"name": "GOAL_Wedge")",
       "objects[1].name: \"GOAL_\" and \"PLAYER_Cup\" are kept for the goal and the cup"},
      {R"("connectedBody": "Weight")", R"("connectedBody": "Wait")",
       "objects[4].rope.connectedBody: no object is named \"Wait\""},
      {R"("connectedBody": "Weight")", R"("connectedBody": "Plank")",
       "objects[4].rope.connectedBody: \"Plank\" is fixed and has no \"body\" to tie a rope to"},
      {R"("connectedBody": "Weight")", R"("connectedBody": "Balloon")",
       "objects[4].rope.connectedBody: a rope cannot tie an object to itself"},
      {R"("rope": {"connectedBody": null})", R"("rope": {"anchor": [0, 0]})",
       "objects[5].rope.connectedBody: missing"},
      {R"("distanceJoint": {"fixedPoint": [-2, 4], )", R"("distanceJoint": {)",
       "objects[6].distanceJoint.fixedPoint: missing"},
      {R"("wayPoints": [[-1, 1], [1, 1]])", R"("wayPoints": [[-1, 1]])", "objects[2].wayPoints: expected two points"},
      {R"(,
     "wayPoints": [[-1, 1], [1, 1]])", "", "objects[2].wayPoints: missing"},
      {R"("floatingSpeed": -2)", R"("floatingSpeed": 0)",
       "objects[2].flags.floatingSpeed: a floating object needs a speed other than 0"},
      {R"("look": "unbreakable")", R"("look": "breakable")",
       "objects[1].look: \"breakable\" is the look of objects a tap can break"},
      {R"("look": "balloon")", R"("look": "shiny")",
       "objects[4].look: expected one of breakable, unbreakable, goal, floating, balloon, antigravity"},
      {R"("gravityScale": 2)", R"("gravityScale": 2, "type": "solid")",
       "objects[3].body.type: expected \"dynamic\", \"kinematic\" or \"static\""},
      {R"("number": 2)", R"("number": 4)", "starLines[0].number: expected a whole number from 1 to 3"},
      {R"("goalPoint": [0, -3.2],)", R"("goalPoint": [0, -3.2], "flags": {"isGoal": false},)",
       "goal.flags.isGoal: the goal is always a goal"},
  };
  for (const auto& c : cases) ExpectRefused(c);
}

// A point kilometres away used to load: a cup 2^31 m up (or a goal point 5,700 km down) had
// set-up clone a meter marker for every 5 m of the drop and never finish, and a box 1e30 m
// wide stopped the program inside the physics. Every point and size stays within 1000 m.
TEST(StageFile, PointsAndSizesFurtherThanAKilometreAreRefused) {
  const std::string range = "expected two numbers from -1000 to 1000";
  // The limit is tried at different places that read a point or a size, on either axis and with
  // both signs, because a place that skipped the check would let its value through. In a list of
  // points the message also gives the element, as in points[2]. The meter at -1001 is just past
  // the limit.
  const BrokenCase cases[] = {
      {R"("cup": {"position": [0, 4]})", R"("cup": {"position": [0, 2147483647]})", "cup.position: " + range},
      {R"("goalPoint": [0, -3.2])", R"("goalPoint": [0, -5700000.0])", "goal.goalPoint: " + range},
      {R"("goalPoint": [0, -3.2])", R"("goalPoint": [2147483648, -3.2])", "goal.goalPoint: " + range},
      {R"("size": [2, 0.25])", R"("size": [1e30, 0.25])", "objects[0].shape.size: " + range},
      {R"("position": [1, 0])", R"("position": [-2147483649, 0])", "objects[1].position: " + range},
      {R"([[0, 0], [0, 1], [1, 0]])", R"([[0, 0], [0, 1], [1e9, 0]])", "objects[1].shape.points[2]: " + range},
      {R"("wayPoints": [[-1, 1], [1, 1]])", R"("wayPoints": [[-1, 1], [1, 1e7]])", "objects[2].wayPoints[1]: " + range},
      {R"("fixedPoint": [-2, 4])", R"("fixedPoint": [-2, -4000])", "objects[6].distanceJoint.fixedPoint: " + range},
      {R"("meter": {"position": [-2.5, 1]})", R"("meter": {"position": [-1001, 1]})", "meter.position: " + range},
  };
  for (const auto& c : cases) ExpectRefused(c);
  // A kilometre itself is still a stage.
  StageDef s = ParseStageText(Broken(R"("cup": {"position": [0, 4]})", R"("cup": {"position": [0, 1000]})"), kFile, 2);
  // The limit is inclusive: 1000 is accepted and arrives unchanged.
  EXPECT_EQ(s.cupPosition.y, 1000);
}

TEST(StageFile, TextThatIsNotJsonSaysWhere) {
  try {
    // The brace on the third line closes "cup", so the outer object is still open when the text
    // ends. The two line breaks are there to make the reported line differ from 1.
    ParseStageText("{\n  \"cup\": {\"position\": [0, 4]\n}", kFile, 2);
    FAIL();
  } catch (const StageFileError& e) {
    std::string what = e.what();
    // Calling rfind with position 0 can match only at the very start, so this tests for a prefix.
    // The rest of the message comes from the JSON reader and is checked just for the line number.
    EXPECT_EQ(what.rfind(std::string(kFile) + ": not valid JSON (", 0), 0u) << what;
    EXPECT_NE(what.find("line 3"), std::string::npos) << what;
  }
  // Valid JSON, but a list where a stage needs an object; it has to end in the same exception type
  // as unreadable text.
  EXPECT_THROW(ParseStageText("[1, 2]", kFile, 2), StageFileError);
  EXPECT_THROW(ParseStageText("", kFile, 2), StageFileError);
}

// A number past a double's range used to end the program with the bare library message, and
// nesting 100,000 deep ran it off the stack; both now name the file and the place.
TEST(StageFile, NumbersPastADoubleAndDeepNestingNameTheField) {
  // A double ends near 1.8e308, so 1e999 cannot be held and gets its own message, with the element
  // named inside a list. The third value, 2^64 - 1, can be read as a number and must fail the
  // ordinary range check instead of wrapping round to something small.
  const BrokenCase cases[] = {
      {R"("minWater": 20)", R"("minWater": 1e999)", "minWater: a number too large to read"},
      {R"("size": [2, 0.25])", R"("size": [2, -1e999])", "objects[0].shape.size[1]: a number too large to read"},
      {R"("minWater": 20)", R"("minWater": 18446744073709551615)", "minWater: expected a whole number from 0 to 100"},
  };
  for (const auto& c : cases) ExpectRefused(c);
  // The radius four levels down, then 60 lists deep: the 61st is one too many.
  std::string at = "objects[3].shape.radius";
  // The levels add up as the outer object, the objects list, the object and its shape, then 60
  // lists: 64. The path grows from 23 characters by 3 for each list to 203, which is why the
  // expected message holds only its first 120.
  for (int i = 0; i < 60; ++i) at += "[0]";
  // A place that long is named by its start.
  ExpectRefused({R"("radius": 0.3)", R"("radius": )" + std::string(61, '[') + std::string(61, ']'),
                 at.substr(0, 120) + "...: nested deeper than 64 levels"});
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Only the exception type matters here: the parser has to give up by counting levels, before the
  // nesting uses up the stack.
  EXPECT_THROW(ParseStageText(deep, kFile, 2), StageFileError);
  // A long key at fault is named shortened and escaped, never echoed whole.
  const std::string key = "\\u001b[2J" + std::string(5000, 'k');
  try {
    // The JSON escape in the key decodes to a real escape character, and 1e400 is too large for a
    // double, so the error has to name this key.
    ParseStageText("{\"" + key + "\": 1e400}", kFile, 2);
    FAIL();
  } catch (const StageFileError& e) {
    std::string what = e.what();
    // The key alone is over 5000 characters, so a message below 200 proves that it was cut.
    EXPECT_LT(what.size(), 200u) << what;
    EXPECT_EQ(what.find('\x1b'), std::string::npos) << what;
    // The doubled backslash makes this look for the four visible characters \x1b, the printable
    // form that replaces the control character.
    EXPECT_NE(what.find("\\x1b[2Jkkk"), std::string::npos) << what;
  }
}

TEST(StageFile, FilesThatAreNotRegularOrTooLargeAreRefusedWithoutWaiting) {
  // The process id keeps runs at the same time from sharing a folder.
  const auto dir = std::filesystem::temp_directory_path() / ("bf_stage_kinds_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "001.json").string();
  // Opening a fifo for reading normally blocks until something opens it for writing, and nothing
  // here does. A loader that opened it without care would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = (dir / "002.json").string();
  // 5u << 20 is 5 MiB, above the 4 MiB limit. The temporary stream is closed at the end of the
  // statement, so the file has its full size before it is loaded.
  std::ofstream(big) << std::string(5u << 20, ' ');
  // A path to load and a phrase that the reason in brackets must contain. /dev/zero is among them
  // because reading it never reaches an end.
  struct Case {
    std::string path, says;
  } cases[] = {
      {fifo, "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir.string(), "a folder"},
      {big, "larger than 4 MiB"},
  };
  for (const Case& c : cases) {
    try {
      LoadStageFile(c.path, 0);
      ADD_FAILURE() << "loaded " << c.path;
    } catch (const StageFileError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.rfind(c.path + ": cannot be read (", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  std::filesystem::remove_all(dir);
}

// Gives a test an empty folder of its own to fill with stage files. The test's name is part of the
// path, so the tests using this fixture do not see each other's files.
class StageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("bf_stages_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left: a stray 003.json would change which stages
    // load.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) {
    // The unnamed stream closes here, so the text is on disk before LoadStageFolder reads it.
    // Writing a name again replaces the file.
    std::ofstream(dir_ / name) << text;
  }
  std::filesystem::path dir_;
};

TEST_F(StageFolder, NumbersStagesFromTheFileNames) {
  Write("001.json", kGood);
  Write("002.json", kGood);
  // Must be passed over: it is neither counted as a stage nor reported as a broken one.
  Write("README.md", "not a stage");
  auto stages = LoadStageFolder(dir_.string());
  ASSERT_EQ(stages.size(), 2u);
  // The index is one below the number in the name, so 002.json gets 1.
  EXPECT_EQ(stages[1].index, 1);
  EXPECT_EQ(stages[1].file, (dir_ / "002.json").string());
}

TEST_F(StageFolder, AGapOrABrokenFileStopsTheLoad) {
  Write("001.json", kGood);
  Write("003.json", kGood);
  try {
    LoadStageFolder(dir_.string());
    FAIL();
  } catch (const StageFileError& e) {
    // The error names the absent 002.json and not 003.json, the file found after the gap. Loading
    // 001.json alone and stopping quietly would hide the later stage.
    EXPECT_EQ(e.file(), (dir_ / "002.json").string());
  }
  // Fills the gap with valid JSON that lacks the required keys. The load now gets as far as
  // parsing it, and the cup is the first thing reported missing.
  Write("002.json", "{}");
  try {
    LoadStageFolder(dir_.string());
    FAIL();
  } catch (const StageFileError& e) {
    EXPECT_EQ(std::string(e.what()), (dir_ / "002.json").string() + ": cup: missing");
  }
  // A folder that does not exist is an error too, not an empty list of stages.
  EXPECT_THROW(LoadStageFolder((dir_ / "nowhere").string()), StageFileError);
}

}  // namespace
}  // namespace bf
