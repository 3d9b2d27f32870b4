/*
 * Turns the JSON text of a stage into a checked StageDef, and loads a folder of numbered stage
 * files in order. Field pairs a JSON value with its path, and the Read functions pull typed,
 * range-checked values through it, so the first bad value throws a StageFileError naming file,
 * path and problem. ParseStageText reads the top-level keys, passes the goal and each obstacle to
 * ReadObject, and checks ropes between objects only when all of them are read. LoadStageFolder
 * sorts the files by number and runs each through LoadStageFile, which ends in ParseStageText.
 */
#include "game/stage_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/platform/json_read.h"
#include "engine/platform/paths.h"
#include "engine/platform/short_text.h"

namespace bf {

namespace {

using Json = nlohmann::json;

// No stage reaches a kilometre; further out, set-up would place a meter marker every 5 m
// of the drop and the physics would lose its footing.
constexpr float kHuge = 1000.0f;

// Gives "file: field: problem", or "file: problem" when the trouble is with the file as a whole
// and field is empty.
std::string Describe(const std::string& file, const std::string& field, const std::string& problem) {
  std::string out = file;
  if (!field.empty()) out += ": " + field;
  return out + ": " + problem;
}

// One value of the file with the path that names it in messages.
class Field {
 public:
  // Keeps references to the JSON value and the file name, so both must outlive the Field; only the
  // path is its own copy. ParseStageText holds both for the whole parse.
  Field(const Json& j, std::string path, const std::string& file)
      : j_(j), path_(std::move(path)), file_(file) {}

  [[noreturn]] void Fail(const std::string& problem) const {
    throw StageFileError(file_, path_, problem);
  }
  const std::string& path() const { return path_; }
  const Json& json() const { return j_; }
  bool IsNull() const { return j_.is_null(); }

  // An object whose keys must all be among `allowed`.
  void ExpectObject(std::initializer_list<const char*> allowed) const {
    // Refusing unknown keys makes a misspelt optional key an error; otherwise the default would
    // silently stay in place.
    if (!j_.is_object()) Fail("expected an object");
    for (auto it = j_.begin(); it != j_.end(); ++it) {
      bool known = std::any_of(allowed.begin(), allowed.end(),
                               [&](const char* k) { return it.key() == k; });
      if (!known) Field(it.value(), Join(it.key()), file_).Fail("unknown key");
    }
  }
  // A key holding null counts as present, so an optional member set to null fails in its reader
  // instead of keeping the default.
  bool Has(const char* key) const { return j_.contains(key); }
  Field At(const char* key) const {
    // There is no value to wrap for a missing key, so the parent's value stands in; only the
    // joined path matters for the message.
    if (!j_.contains(key)) Field(j_, Join(key), file_).Fail("missing");
    return Field(j_.at(key), Join(key), file_);
  }
  Field Index(size_t i) const {
    return Field(j_.at(i), path_ + "[" + std::to_string(i) + "]", file_);
  }
  size_t ArraySize(const char* what) const {
    if (!j_.is_array()) Fail(std::string("expected a list of ") + what);
    return j_.size();
  }

  float Number() const {
    if (!j_.is_number()) Fail("expected a number");
    double v = j_.get<double>();
    if (!std::isfinite(v)) Fail("expected a finite number");
    return static_cast<float>(v);
  }
  float Number(float lo, float hi) const {
    float v = Number();
    // NaN would slip through both comparisons, but Number() has already thrown on it.
    if (v < lo || v > hi) Fail("expected a number from " + Num(lo) + " to " + Num(hi));
    return v;
  }
  int Int(int lo, int hi) const {
    // A number written as 5.0 is stored as floating point by the JSON library and is refused here,
    // even though its value is whole.
    if (!j_.is_number_integer()) Fail("expected a whole number");
    long long v = j_.get<long long>();
    // A number too big for long long can turn negative in the conversion: 18446744073709551615
    // becomes -1. The unsigned comparison catches it even when lo is negative; it relies on hi not
    // being negative.
    if (v < lo || v > hi || (j_.is_number_unsigned() && j_.get<unsigned long long>() > static_cast<unsigned long long>(hi)))
      Fail("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v);
  }
  bool Bool() const {
    if (!j_.is_boolean()) Fail("expected true or false");
    return j_.get<bool>();
  }
  std::string String() const {
    if (!j_.is_string()) Fail("expected a text");
    return j_.get<std::string>();
  }
  Vec2 Point() const {
    if (!j_.is_array() || j_.size() != 2 || !j_[0].is_number() || !j_[1].is_number())
      Fail("expected two numbers");
    // A number too large for float becomes infinite here, which the next check turns into an
    // error.
    Vec2 v{j_[0].get<float>(), j_[1].get<float>()};
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) Fail("expected two finite numbers");
    if (std::fabs(v.x) > kHuge || std::fabs(v.y) > kHuge) Fail("expected two numbers from -1000 to 1000");
    return v;
  }

  // Optional members: the default stays when the key is absent.
  void Read(const char* key, float& out) const { if (Has(key)) out = At(key).Number(); }
  void Read(const char* key, float& out, float lo, float hi) const {
    if (Has(key)) out = At(key).Number(lo, hi);
  }
  void Read(const char* key, bool& out) const { if (Has(key)) out = At(key).Bool(); }
  void Read(const char* key, Vec2& out) const { if (Has(key)) out = At(key).Point(); }
  void Read(const char* key, int& out, int lo, int hi) const {
    if (Has(key)) out = At(key).Int(lo, hi);
  }

 private:
  static std::string Num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }
  // Top-level keys stand alone and deeper ones are chained with dots, giving paths such as
  // "objects[2].rope.anchor" together with Index.
  std::string Join(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

  const Json& j_;
  std::string path_;
  const std::string& file_;
};

ShapeDef ReadShape(const Field& f) {
  f.ExpectObject({"type", "size", "radius", "points", "offset", "density", "friction",
                  "bounciness"});
  ShapeDef s;
  std::string type = f.At("type").String();
  // ExpectObject accepts the keys of all three shape kinds, so a radius on a box gets past it.
  // This check refuses such leftovers instead of ignoring them.
  auto forbid = [&](const char* key, const char* kind) {
    if (f.Has(key)) f.At(key).Fail(std::string("a ") + kind + " has no " + key);
  };
  if (type == "box") {
    s.kind = ShapeKind::Box;
    Field size = f.At("size");
    s.size = size.Point();
    if (s.size.x <= 0 || s.size.y <= 0) size.Fail("expected two positive numbers");
    forbid("radius", "box");
    forbid("points", "box");
  } else if (type == "circle") {
    s.kind = ShapeKind::Circle;
    s.radius = f.At("radius").Number(0.01f, kHuge);
    forbid("size", "circle");
    forbid("points", "circle");
  } else if (type == "polygon") {
    s.kind = ShapeKind::Polygon;
    Field pts = f.At("points");
    size_t n = pts.ArraySize("points");
    if (n < 3 || n > 8) pts.Fail("expected 3 to 8 points");
    for (size_t i = 0; i < n; ++i) s.points.push_back(pts.Index(i).Point());
    // Shoelace sum, twice the signed area: (0,0), (1,0), (0,1) gives 0 + 1 + 0 = 1 for an area of
    // 0.5. The sign is positive when the points run counter-clockwise.
    float area2 = 0;
    for (size_t i = 0; i < n; ++i) area2 += Cross(s.points[i], s.points[(i + 1) % n]);
    if (std::fabs(area2) < 1e-4f) pts.Fail("the points enclose no area");
    // Files may list the points in either direction. Clockwise ones are turned round, because the
    // corner test below accepts left turns only.
    if (area2 < 0) std::reverse(s.points.begin(), s.points.end());
    for (size_t i = 0; i < n; ++i) {
      Vec2 a = s.points[i], b = s.points[(i + 1) % n], c = s.points[(i + 2) % n];
      if (Distance(a, b) < 0.01f) pts.Fail("two points closer than 1 cm");
      // Compares the directions of two neighbouring edges. (0,0), (2,0), (2,2) has edges (2,0) and
      // (0,2), whose cross product is 4, and passes; (0,0), (1,0), (2,0) gives 0, so a point in
      // the middle of a straight side is refused too.
      if (Cross(b - a, c - b) <= 1e-6f) pts.Fail("the polygon must be convex");
    }
    forbid("size", "polygon");
    forbid("radius", "polygon");
  } else {
    f.At("type").Fail("expected \"box\", \"circle\" or \"polygon\"");
  }
  f.Read("offset", s.offset);
  f.Read("density", s.density, 0.01f, kHuge);
  f.Read("friction", s.friction, 0, 10);
  f.Read("bounciness", s.bounciness, 0, 1);
  return s;
}

BodyDef ReadBody(const Field& f) {
  f.ExpectObject({"type", "gravityScale", "linearDamping", "angularDamping", "fixedRotation"});
  BodyDef b;
  // Without a "type" the body keeps the kind BodyDef starts with.
  if (f.Has("type")) {
    Field t = f.At("type");
    std::string type = t.String();
    if (type == "dynamic") b.type = BodyKind::Dynamic;
    else if (type == "kinematic") b.type = BodyKind::Kinematic;
    else if (type == "static") b.type = BodyKind::Static;
    else t.Fail("expected \"dynamic\", \"kinematic\" or \"static\"");
  }
  f.Read("gravityScale", b.gravityScale, -10, 10);
  f.Read("linearDamping", b.linearDamping, 0, 100);
  f.Read("angularDamping", b.angularDamping, 0, 100);
  f.Read("fixedRotation", b.fixedRotation);
  return b;
}

// Takes the starting flags by value and overwrites just those the file names, so the presets for
// the goal survive unless the file contradicts them.
StageObjectFlags ReadFlags(const Field& f, StageObjectFlags flags) {
  f.ExpectObject({"isFixedObject", "isAntiGravity", "isUnbreakable", "isFloatingObject",
                  "floatingSpeed", "isGoal"});
  f.Read("isFixedObject", flags.isFixedObject);
  f.Read("isAntiGravity", flags.isAntiGravity);
  f.Read("isUnbreakable", flags.isUnbreakable);
  f.Read("isFloatingObject", flags.isFloatingObject);
  f.Read("floatingSpeed", flags.floatingSpeed, -kHuge, kHuge);
  f.Read("isGoal", flags.isGoal);
  return flags;
}

// One table serves both directions: ReadObject looks up a look by name, LookName a name by look. A
// look added here also belongs in the list spelled out in ReadObject's error message.
const std::map<std::string, StageLook>& LooksByName() {
  static const std::map<std::string, StageLook> looks = {
      {"breakable", StageLook::Breakable}, {"unbreakable", StageLook::Unbreakable},
      {"goal", StageLook::Goal},           {"floating", StageLook::Floating},
      {"balloon", StageLook::Balloon},     {"antigravity", StageLook::AntiGravity}};
  return looks;
}

// The look an object gets when its file names none.
StageLook DefaultLook(const StageObjectFlags& fl) {
  // The order decides when several flags are set: an unbreakable floating object gets Unbreakable,
  // and a goal gets Goal whatever else it is.
  if (fl.isGoal) return StageLook::Goal;
  if (fl.isUnbreakable) return StageLook::Unbreakable;
  if (fl.isFloatingObject) return StageLook::Floating;
  if (fl.isAntiGravity) return StageLook::AntiGravity;
  return StageLook::Breakable;
}

// A look must not tell the player something the flags contradict.
void CheckLook(const Field& f, StageLook look, const StageObjectFlags& fl) {
  // The floating, balloon and antigravity looks are accepted with any flags.
  if (look == StageLook::Breakable && !fl.Breakable())
    f.Fail("\"breakable\" is the look of objects a tap can break");
  if (look == StageLook::Unbreakable && fl.Breakable())
    f.Fail("\"unbreakable\" needs isUnbreakable (or isGoal)");
  if (look == StageLook::Goal && !fl.isGoal) f.Fail("\"goal\" needs isGoal");
}

RopeDef ReadRope(const Field& f) {
  f.ExpectObject({"connectedBody", "anchor", "connectedAnchor", "distance", "frequency",
                  "dampingRatio"});
  RopeDef r;
  // The key is required, but it may be null for a rope tied to no object; connectedBody then stays
  // empty. As empty carries that meaning, an empty name in the file is refused. Whether a given
  // name exists is checked in ParseStageText, since the other object may come later in the list.
  Field cb = f.At("connectedBody");
  if (!cb.IsNull()) {
    r.connectedBody = cb.String();
    if (r.connectedBody.empty()) cb.Fail("expected an object name or null");
  }
  f.Read("anchor", r.anchor);
  f.Read("connectedAnchor", r.connectedAnchor);
  if (f.Has("distance")) r.distance = f.At("distance").Number(0.01f, kHuge);
  f.Read("frequency", r.frequency, 0, 100);
  f.Read("dampingRatio", r.dampingRatio, 0, 1);
  return r;
}

DistanceJointDef ReadDistanceJoint(const Field& f) {
  f.ExpectObject({"anchor", "fixedPoint", "distance", "maxDistanceOnly"});
  DistanceJointDef d;
  f.Read("anchor", d.anchor);
  // Unlike the other members this one has no default; leaving it out is an error.
  d.fixedPoint = f.At("fixedPoint").Point();
  if (f.Has("distance")) d.distance = f.At("distance").Number(0.01f, kHuge);
  f.Read("maxDistanceOnly", d.maxDistanceOnly);
  return d;
}

void CheckName(const Field& f, const std::string& name) {
  if (name.empty()) f.Fail("expected a name");
  if (name.find('/') != std::string::npos) f.Fail("a name cannot hold \"/\"");
  // StageControl looks for these markers anywhere in a child's name, so a name like "MY_GOAL_1"
  // would be taken for the goal. The search here is just as broad.
  if (name.find("GOAL_") != std::string::npos || name.find("PLAYER_Cup") != std::string::npos)
    f.Fail("\"GOAL_\" and \"PLAYER_Cup\" are kept for the goal and the cup");
}

// Fields shared by the goal and the obstacles.
StageObjectDef ReadObject(const Field& f, bool isGoalEntry) {
  // Way points, ropes and distance joints are not among the goal's keys, so the later steps for
  // them apply to obstacles only.
  if (isGoalEntry)
    f.ExpectObject({"name", "position", "rotation", "z", "shape", "look", "flags", "body",
                    "goalPoint"});
  else
    f.ExpectObject({"name", "position", "rotation", "z", "shape", "look", "flags", "body",
                    "wayPoints", "rope", "distanceJoint"});
  StageObjectDef o;
  if (isGoalEntry) {
    o.name = "Platform";
    if (f.Has("name")) o.name = f.At("name").String();
  } else {
    o.name = f.At("name").String();
  }
  // A goal may go unnamed, and At("name") would then throw "missing"; the goal entry itself stands
  // in as the field for messages.
  CheckName(isGoalEntry && !f.Has("name") ? f : f.At("name"), o.name);
  // Added after CheckName, which would refuse the prefix. An unnamed goal becomes "GOAL_Platform",
  // the marker StageControl searches for.
  if (isGoalEntry) o.name = "GOAL_" + o.name;

  o.position = f.At("position").Point();
  float degrees = 0;
  f.Read("rotation", degrees, -360, 360);
  // Files hold degrees, StageObjectDef radians: 90 becomes about 1.571.
  o.rotation = degrees * kDeg2Rad;
  f.Read("z", o.z, -10, 10);
  o.shape = ReadShape(f.At("shape"));

  StageObjectFlags flags;
  // Preset so that a goal entry needs no flags. ReadFlags can still switch them off, which is
  // tolerated for isFixedObject but not for isGoal.
  if (isGoalEntry) {
    flags.isGoal = true;
    flags.isFixedObject = true;
  }
  if (f.Has("flags")) {
    Field ff = f.At("flags");
    flags = ReadFlags(ff, flags);
    // isGoal starts out true here, so false can only have come from the file, and At is sure to
    // find the key.
    if (isGoalEntry && !flags.isGoal) ff.At("isGoal").Fail("the goal is always a goal");
    if (isGoalEntry && flags.isFloatingObject)
      ff.At("isFloatingObject").Fail("the goal cannot float: its first child is the goal point");
    // If the speed is 0 because the key was left out, At throws first and reports it as missing.
    if (flags.isFloatingObject && flags.floatingSpeed == 0)
      ff.At("floatingSpeed").Fail("a floating object needs a speed other than 0");
  }
  o.flags = flags;

  o.look = DefaultLook(flags);
  if (f.Has("look")) {
    Field lf = f.At("look");
    auto it = LooksByName().find(lf.String());
    if (it == LooksByName().end())
      lf.Fail("expected one of breakable, unbreakable, goal, floating, balloon, antigravity");
    o.look = it->second;
    CheckLook(lf, o.look, flags);
  }

  if (f.Has("body")) {
    Field bf = f.At("body");
    o.body = ReadBody(bf);
    // A body given without a type, where the default is not kinematic, is reported as a missing
    // "type".
    if (flags.isFloatingObject && o.body->type != BodyKind::Kinematic)
      bf.At("type").Fail("a floating object moves on a kinematic body");
  } else if (flags.isFloatingObject) {
    // A floating object may omit "body" and gets a kinematic one, the same kind that an explicit
    // body must have.
    o.body = BodyDef{BodyKind::Kinematic, 0, 0, 0, true};
  }

  if (f.Has("wayPoints")) {
    Field wp = f.At("wayPoints");
    if (!flags.isFloatingObject) wp.Fail("only a floating object has way points");
    if (wp.ArraySize("points") != 2) wp.Fail("expected two points");
    for (size_t i = 0; i < 2; ++i) o.wayPoints.push_back(wp.Index(i).Point());
    // The points must be at least 0.01 apart, so that there is a path to move along.
    if (Distance(o.wayPoints[0], o.wayPoints[1]) < 0.01f) wp.Fail("the two points are the same");
  } else if (flags.isFloatingObject) {
    f.At("wayPoints");  // names the missing field
  }

  if (f.Has("rope")) o.rope = ReadRope(f.At("rope"));
  if (f.Has("distanceJoint")) o.distanceJoint = ReadDistanceJoint(f.At("distanceJoint"));
  // Asked only now, when flags and body have their final values.
  if ((o.rope || o.distanceJoint) && !o.HasBody())
    f.At(o.rope ? "rope" : "distanceJoint")
        .Fail("a joint needs a rigid body: the object is fixed and has no \"body\"");
  return o;
}

StarLineDef ReadStarLine(const Field& f) {
  f.ExpectObject({"y", "number"});
  StarLineDef s;
  s.y = f.At("y").Number(-kHuge, kHuge);
  s.number = f.At("number").Int(1, 3);
  return s;
}

}  // namespace

// Names and keys in the message come from the file: shortened and escaped.
StageFileError::StageFileError(std::string file, std::string field, const std::string& problem)
    : std::runtime_error(Describe(file, ShortEscaped(field, 160), ShortEscaped(problem, 300))),
      file_(std::move(file)),
      field_(ShortEscaped(field, 160)) {}

// The returned pointer stays valid because the table is static and never changes. A look absent
// from the table is reported as "breakable".
const char* LookName(StageLook look) {
  for (auto& [name, l] : LooksByName())
    if (l == look) return name.c_str();
  return "breakable";
}

// Returns a pointer into objects, which adding to that vector may invalidate, or null when nothing
// matches. The goal is kept outside objects and is not found here.
const StageObjectDef* StageDef::FindObject(const std::string& name) const {
  for (auto& o : objects)
    if (o.name == name) return &o;
  return nullptr;
}

// index counts from 0, so the stage with index 0 is called "1" unless the file names it. file is
// stored in the result and used in messages; nothing is opened here.
StageDef ParseStageText(const std::string& text, const std::string& file, int index) {
  Json doc;
  JsonReadError error;
  if (!ReadJson(text, doc, error)) throw StageFileError(file, error.field, error.problem);
  Field root(doc, "", file);
  root.ExpectObject({"stageName", "minWater", "keyEarnAmount", "isRewardBoostStage",
                     "star1water", "star2water", "star3water", "cup", "goal", "meter",
                     "objects", "starLines"});
  StageDef s;
  s.file = file;
  s.index = index;
  s.stageName = std::to_string(index + 1);
  if (root.Has("stageName")) s.stageName = root.At("stageName").String();
  root.Read("minWater", s.minWater, 0, 100);
  root.Read("keyEarnAmount", s.keyEarnAmount, 0, 1000000);
  root.Read("isRewardBoostStage", s.isRewardBoostStage);
  root.Read("star1water", s.star1water, 0, 100);
  root.Read("star2water", s.star2water, 0, 100);
  root.Read("star3water", s.star3water, 0, 100);
  // Compared after defaults are filled in, so a star1water above the default of an absent
  // star2water is reported as star2water missing. Equal thresholds are allowed.
  if (s.star2water < s.star1water) root.At("star2water").Fail("must not be below star1water");
  if (s.star3water < s.star2water) root.At("star3water").Fail("must not be below star2water");

  Field cup = root.At("cup");
  cup.ExpectObject({"position"});
  s.cupPosition = cup.At("position").Point();

  Field goal = root.At("goal");
  s.goal = ReadObject(goal, true);
  // Without a "goalPoint" the position of the goal itself serves as one.
  s.goalPoint = s.goal.position;
  goal.Read("goalPoint", s.goalPoint);
  // Equal heights are refused as well, so the drop from cup to goal point is above zero.
  if (s.cupPosition.y <= s.goalPoint.y)
    cup.At("position").Fail("the cup must start above the goal point");

  if (root.Has("meter")) {
    Field m = root.At("meter");
    m.ExpectObject({"position"});
    s.meterPosition = m.At("position").Point();
  }

  if (root.Has("objects")) {
    Field objs = root.At("objects");
    size_t n = objs.ArraySize("objects");
    std::set<std::string> names;
    for (size_t i = 0; i < n; ++i) {
      Field of = objs.Index(i);
      s.objects.push_back(ReadObject(of, false));
      // insert reports false for a name already in the set. The goal needs no entry: its name
      // starts with "GOAL_", which CheckName refuses for obstacles.
      if (!names.insert(s.objects.back().name).second)
        of.At("name").Fail("another object already has this name");
    }
    // Ropes tie to objects by name: the name must be there and carry a body.
    for (size_t i = 0; i < n; ++i) {
      // The list no longer grows in this loop, so references and pointers into it hold.
      const StageObjectDef& o = s.objects[i];
      if (!o.rope || o.rope->connectedBody.empty()) continue;
      // These lookups cannot fail as missing: o.rope is set only when the file has the key, and
      // ReadRope insists on connectedBody.
      Field cb = objs.Index(i).At("rope").At("connectedBody");
      const StageObjectDef* other = s.FindObject(o.rope->connectedBody);
      if (!other) cb.Fail("no object is named \"" + o.rope->connectedBody + "\"");
      // Comparing addresses is enough because names are unique by now.
      if (other == &o) cb.Fail("a rope cannot tie an object to itself");
      if (!other->HasBody())
        cb.Fail("\"" + other->name + "\" is fixed and has no \"body\" to tie a rope to");
    }
  }

  if (root.Has("starLines")) {
    Field lines = root.At("starLines");
    size_t n = lines.ArraySize("star lines");
    for (size_t i = 0; i < n; ++i) s.starLines.push_back(ReadStarLine(lines.Index(i)));
  }
  return s;
}

// Covers reading the file as well as parsing it: a read failure is thrown as StageFileError too,
// with the reason in brackets and no field.
StageDef LoadStageFile(const std::string& path, int index) {
  std::string text, why;
  if (!ReadRegularFile(path, kContentFileLimit, text, why)) throw StageFileError(path, "", "cannot be read (" + why + ")");
  return ParseStageText(text, path, index);
}

std::vector<StageDef> LoadStageFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw StageFileError(dir, "", "no such folder");
  // Stage files are NNN.json; other files (the README) are not stages.
  std::string base = dir;
  if (!base.empty() && base.back() != '/') base += '/';
  // Directory listings come in no fixed order; the map sorts by number, which the gap check below
  // depends on.
  std::map<int, std::string> numbered;
  for (auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    // Eight characters is the shortest match, three digits plus ".json"; the test also keeps the
    // substr start from going below zero.
    if (name.size() < 8 || name.substr(name.size() - 5) != ".json") continue;
    std::string stem = name.substr(0, name.size() - 5);
    if (!std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    // At most six digits, so stoi gets no more than 999999 and cannot overflow.
    if (stem.size() < 3 || stem.size() > 6) continue;
    int number = std::stoi(stem);
    // Different names can mean the same number: 001.json and 0001.json are both stage 1.
    if (numbered.count(number))
      throw StageFileError(base + name, "", "a second file for stage " + std::to_string(number) +
                                                " (" + numbered[number] + ")");
    numbered[number] = name;
  }
  if (ec) throw StageFileError(dir, "", "cannot be listed");
  if (numbered.empty()) throw StageFileError(dir, "", "holds no stage files (001.json, ...)");
  std::vector<StageDef> stages;
  int expected = 1;
  for (auto& [number, name] : numbered) {
    // Numbers ascend from 1, so the first mismatch is the first gap: with 001, 002 and 004 the
    // third round expects 3 and reports 003.json. A 000.json fails at once, with 001.json
    // reported.
    if (number != expected) {
      char want[16];
      std::snprintf(want, sizeof want, "%03d.json", expected);
      throw StageFileError(base + want, "", "missing (stage files are numbered without gaps)");
    }
    // File numbers start at 1 and indices at 0, so 001.json gets index 0 and the default name "1".
    stages.push_back(LoadStageFile(base + name, number - 1));
    ++expected;
  }
  return stages;
}

}  // namespace bf
