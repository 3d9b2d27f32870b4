/*
 * Loading runs as a pipeline: LoadCatalogue has ReadWith parse a file into a Document, a reader
 * such as ReadCups walks it through Node, and the result lands in a Catalogue that ApplyTo later
 * copies into the controllers. Node carries the file name and the path walked so far, so a failed
 * check throws a CatalogueError that points at the exact field. Loading stops at the first error,
 * so a caller gets a complete Catalogue or none. Cups are read before prices, because prices are
 * checked against the cup keys. Pictures are only described here: sprites hold a drawing function
 * or an SVG picture to be drawn later.
 */
#include "data/catalogue_loader.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "data/cup_art.h"
#include "data/face_art.h"
#include "data/resource_control.h"
#include "data/user_data.h"
#include "engine/platform/json_read.h"
#include "engine/platform/paths.h"
#include "engine/platform/short_text.h"
#include "engine/render/art.h"

namespace bf {

// Names and keys in the message come from the file: shortened and escaped.
CatalogueError::CatalogueError(std::string file, std::string field, const std::string& problem)
    : std::runtime_error(file + ": " + ShortEscaped(field, 160) + ": " + ShortEscaped(problem, 300)),
      file_(std::move(file)),
      field_(ShortEscaped(field, 160)) {}

namespace {

// A place in one catalogue file; every check names the file and the field it is about.
class Node {
 public:
  // Keeps references to the JSON value and the file name and copies only the path. A Node may
  // therefore outlive the Node it came from, but not the Document that owns both.
  Node(const Json& j, std::string path, const std::string& file) : j_(j), path_(std::move(path)), file_(file) {}

  // An empty path means the root of the file, which is reported as "top level".
  [[noreturn]] void Fail(const std::string& problem) const {
    throw CatalogueError(file_, path_.empty() ? "top level" : path_, problem);
  }
  const std::string& path() const { return path_; }
  // About a member that is not there.
  [[noreturn]] void FailAt(const std::string& key, const std::string& problem) const {
    throw CatalogueError(file_, Sub(key), problem);
  }

  // Answers false for a value that is not an object instead of failing. A member set to null
  // counts as present, so an optional field written as null is rejected by the typed read that
  // follows rather than skipped.
  bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }
  // Required access: a missing member throws with the path it would have had, such as
  // "cups[2].grade". Optional fields need a Has check first.
  Node Get(const char* key) const {
    Object();
    auto it = j_.find(key);
    if (it == j_.end()) FailAt(key, "missing");
    return Node(*it, Sub(key), file_);
  }
  // Members that are not listed are typing mistakes more often than not.
  void Only(std::initializer_list<const char*> keys) const {
    // Checked first because the loop below relies on it.iterator keys, which exist only for
    // objects.
    Object();
    for (auto it = j_.begin(); it != j_.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) FailAt(it.key(), "unknown field");
    }
  }
  // Gives one Node per entry, with its index added to the path: the third entry of "cups" becomes
  // "cups[2]". The minimum is checked here so that readers can rely on it; there is no upper
  // limit.
  std::vector<Node> Items(size_t minCount) const {
    if (!j_.is_array()) Fail("expected a list");
    if (j_.size() < minCount) Fail("expected at least " + std::to_string(minCount) + " entries, found " + std::to_string(j_.size()));
    std::vector<Node> out;
    for (size_t i = 0; i < j_.size(); ++i) out.emplace_back(j_[i], path_ + "[" + std::to_string(i) + "]", file_);
    return out;
  }
  // For objects whose keys are data rather than fixed field names, such as the animation lists.
  // The keys are not checked here, so the caller has to do it.
  std::vector<std::pair<std::string, Node>> Members() const {
    Object();
    std::vector<std::pair<std::string, Node>> out;
    for (auto it = j_.begin(); it != j_.end(); ++it) out.emplace_back(it.key(), Node(*it, Sub(it.key()), file_));
    return out;
  }

  // Both bounds are inclusive. They must lie within int32_t, since the checked value is narrowed
  // to it at the end.
  int32_t Int(int64_t lo, int64_t hi) const {
    if (!j_.is_number_integer()) Fail("expected a whole number");
    // Unsigned values above the int64_t range are caught before the signed read, which would wrap
    // them: 18446744073709551615 would turn into -1 and could pass a range that allows negative
    // numbers.
    const bool huge = j_.is_number_unsigned() && j_.get<uint64_t>() > static_cast<uint64_t>(hi);
    if (huge || j_.get<int64_t>() > hi || j_.get<int64_t>() < lo)
      Fail("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int32_t>(j_.get<int64_t>());
  }
  float Number(float lo, float hi) const {
    if (!j_.is_number()) Fail("expected a number");
    const double v = j_.get<double>();
    // Written as a negated "inside the range" so that NaN, which fails every comparison, is
    // rejected too.
    if (!(v >= lo && v <= hi)) {
      std::ostringstream os;
      os << "expected a number from " << lo << " to " << hi;
      Fail(os.str());
    }
    return static_cast<float>(v);
  }
  bool Flag() const {
    if (!j_.is_boolean()) Fail("expected true or false");
    return j_.get<bool>();
  }
  // An empty string is refused like a wrong type, so keys and picture names have at least one
  // character. The returned reference points into the parsed JSON and is valid as long as the
  // Document.
  const std::string& Text() const {
    if (!j_.is_string() || j_.get_ref<const std::string&>().empty()) Fail("expected a text");
    return j_.get_ref<const std::string&>();
  }
  // Parses two hex digits per channel in either case. "#FF8000" gives 255, 128, 0 and keeps the
  // preset alpha of 255; "#FF800080" sets alpha to 128.
  Color Colour() const {
    const std::string bad = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
    if (!j_.is_string()) Fail(bad);
    const std::string& s = j_.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Fail(bad);
    int bytes[4] = {0, 0, 0, 255};
    // Seven characters give (7 - 1) / 2 = 3 channels, nine give 4. Channel i takes the characters
    // 1 + 2i and 2 + 2i, just after the '#'.
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
      int v = 0;
      for (size_t k = 1 + 2 * i; k < 3 + 2 * i; ++k) {
        const char c = s[k];
        // The cast matters: isdigit is undefined for negative values, and bytes of non-ASCII text
        // can be negative where char is signed.
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                  : -1;
        if (d < 0) Fail(bad);
        v = v * 16 + d;
      }
      bytes[i] = v;
    }
    return Color::Bytes(bytes[0], bytes[1], bytes[2], bytes[3]);
  }
  Vec2 Pair(float lo, float hi) const {
    auto items = Items(2);
    // Items(2) has already refused shorter lists, so this catches those with three or more
    // entries.
    if (items.size() != 2) Fail("expected two numbers [x, y]");
    return {items[0].Number(lo, hi), items[1].Number(lo, hi)};
  }

 private:
  void Object() const {
    if (!j_.is_object()) Fail("expected an object { ... }");
  }
  // Members of the root have no leading dot: "cups" at the top, "cups[0].shape" further down.
  std::string Sub(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

  const Json& j_;
  std::string path_;
  const std::string& file_;
};

// One parsed file; its root node is valid while the document lives.
struct Document {
  std::string file;
  Json json;
  Node root() const { return Node(json, "", file); }
};

// Joins the folder and the name, fetches the text through the callback and parses it. The three
// ways to fail (unreadable text, bad JSON, a root that is not an object) all end in a
// CatalogueError naming the joined path.
Document ReadWith(const CatalogueTexts& texts, const std::string& dir, const char* name) {
  Document d{dir + "/" + name, {}};
  std::string text, why;
  if (!texts(d.file, text, why)) throw CatalogueError(d.file, "top level", "cannot be read (" + why + ")");
  JsonReadError error;
  // The parser may know which field it stumbled over; without one the error is put at the top
  // level.
  if (!ReadJson(text, d.json, error))
    throw CatalogueError(d.file, error.field.empty() ? "top level" : error.field, error.problem);
  if (!d.json.is_object()) d.root().Fail("expected an object { ... }");
  return d;
}

// Pictures are drawn when a screen first shows them: a start draws only what it shows.
Sprite SvgSprite(ArtLibrary& art, const Node& field, int width, int height, float pixelsPerUnit) {
  const std::string& name = field.Text();
  // An empty texture is tested during loading, so a picture that cannot be used is reported
  // against its field and not when a screen first needs it.
  Texture img = art.SvgLater(name, width, height);
  if (!img) field.Fail("no usable picture " + art.directory() + "/" + name + ".svg");
  return Sprite::Create(std::move(img), pixelsPerUnit, {0.5f, 0.5f}, name);
}

// Wraps a drawing function that runs later. It must own what it needs, which is why the readers
// capture by value: their locals and the parsed file are gone by the time it is called.
Sprite LaterSprite(int width, int height, Texture::DrawFn draw, float pixelsPerUnit, const std::string& name) {
  return Sprite::Create(Texture::Later(width, height, std::move(draw), name), pixelsPerUnit, {0.5f, 0.5f}, name);
}

// The set's insert reports whether the key was new, so one call both tests and records it. The
// error is placed at the second occurrence.
void RequireUnique(std::set<std::string>& seen, const Node& field, const std::string& key) {
  if (!seen.insert(key).second) field.Fail("\"" + key + "\" appears twice");
}

void RequireKey(const std::set<std::string>& keys, const Document& doc, const char* list, const char* key) {
  // The list is looked up again only on failure, to put the error at the list as a whole since no
  // single entry is to blame.
  if (!keys.count(key)) doc.root().Get(list).Fail(std::string("the game needs \"") + key + "\"");
}

// Turns a text into an enum value through the given lookup. On failure the message lists the
// accepted names, so "stripe" as a cup pattern is answered with "none", "stripes" and the rest.
template <class E>
E Named(const Node& n, std::optional<E> (*lookup)(std::string_view), std::string (*names)()) {
  auto v = lookup(n.Text());
  if (!v) n.Fail("\"" + n.Text() + "\" is none of " + names());
  return *v;
}

// Only the profile is required; an omitted optional field keeps the default of CupShape. The
// ranges checked here are per number, and the shape as a whole is judged at the end.
CupShape ReadCupShape(const Node& n) {
  n.Only({"profile", "wall", "density", "handle", "stem"});
  CupShape s;
  // Removes any points a default CupShape starts with, since the loop appends.
  s.profile.clear();
  for (const Node& p : n.Get("profile").Items(2)) s.profile.push_back(p.Pair(-10, 10));
  if (n.Has("wall")) s.wall = n.Get("wall").Number(0, 1);
  if (n.Has("density")) s.density = n.Get("density").Number(0, 100);
  if (n.Has("handle")) {
    const Node h = n.Get("handle");
    h.Only({"y0", "y1", "reach", "thickness", "both"});
    // Set by the mere presence of a "handle" object, which must then give y0, y1 and reach.
    s.hasHandle = true;
    s.handle.y0 = h.Get("y0").Number(-10, 10);
    s.handle.y1 = h.Get("y1").Number(-10, 10);
    s.handle.reach = h.Get("reach").Number(0, 10);
    if (h.Has("thickness")) s.handle.thickness = h.Get("thickness").Number(0, 1);
    if (h.Has("both")) s.handle.both = h.Get("both").Flag();
  }
  if (n.Has("stem")) {
    const Node st = n.Get("stem");
    st.Only({"height", "width", "foot"});
    s.stem.height = st.Get("height").Number(0, 10);
    if (st.Has("width")) s.stem.width = st.Get("width").Number(0, 10);
    if (st.Has("foot")) s.stem.foot = st.Get("foot").Number(0, 10);
  }
  // Runs last because it needs the finished shape. A non-empty answer is the reason for refusal
  // and is reported at the shape object, not at a single number.
  if (std::string why = CupShapeProblem(s); !why.empty()) n.Fail(why);
  return s;
}

CupPaint ReadCupPaint(const Node& n) {
  n.Only({"body", "glass", "ink", "trim", "pattern", "print", "gem"});
  CupPaint p;
  if (n.Has("body")) p.body = n.Get("body").Colour();
  if (n.Has("glass")) p.glass = n.Get("glass").Colour();
  if (n.Has("ink")) p.ink = n.Get("ink").Colour();
  if (n.Has("trim")) p.trim = n.Get("trim").Colour();
  if (n.Has("pattern")) p.pattern = Named<CupPattern>(n.Get("pattern"), CupPatternNamed, CupPatternNames);
  if (n.Has("print")) p.print = n.Get("print").Colour();
  if (n.Has("gem")) p.gem = n.Get("gem").Flag();
  return p;
}

// Builds each record with its two sprites. The key checks after the loop make sure that the cups
// the game asks for by name are in the list.
std::vector<Cups> ReadCups(const Document& doc, ArtLibrary& art) {
  const Node root = doc.root();
  root.Only({"cups"});
  std::vector<Cups> cups;
  std::set<std::string> keys;
  for (const Node& n : root.Get("cups").Items(1)) {
    n.Only({"cupKey", "cupId", "grade", "waterColor", "image", "shape", "paint"});
    Cups c;
    c.cupKey = n.Get("cupKey").Text();
    RequireUnique(keys, n.Get("cupKey"), c.cupKey);
    c.cupId = n.Has("cupId") ? n.Get("cupId").Int(0, 1000) : 0;
    c.grade = n.Get("grade").Int(1, 100);
    c.waterColor = n.Get("waterColor").Colour();
    if (n.Has("shape")) c.shape = ReadCupShape(n.Get("shape"));
    if (n.Has("paint")) c.paint = ReadCupPaint(n.Get("paint"));
    // A picture of its own, or the cup drawn from its shape.
    if (n.Has("image")) {
      // The size is also passed as pixels per unit, so the 256 pixel picture is 256 / 256 = 1
      // world unit wide, whichever branch makes it.
      c.cupImage = SvgSprite(art, n.Get("image"), kCupArtSize, kCupArtSize, kCupArtSize);
    } else {
      // The closure takes copies of shape, paint and liquid colour, because the record is moved
      // into the list below. The sprite is named after the cup key; DrawCollectionArtAside uses
      // that name to recognise drawn cups.
      c.cupImage = LaterSprite(kCupArtSize, kCupArtSize,
                               [shape = c.shape, paint = c.paint, water = c.waterColor] {
                                 return DrawCupPicture(shape, paint, water, kCupArtSize);
                               },
                               kCupArtSize, c.cupKey);
    }
    const Color shadow = Color::Bytes(40, 44, 56);
    // Derived from the cup picture's own texture when it is first needed, so both share one
    // outline. Drawn cups have see-through glass and go through DrawCupSilhouette, which makes
    // faint pixels solid; SVG pictures go through Silhouette.
    c.cupSiluette = LaterSprite(kCupArtSize, kCupArtSize,
                                [picture = c.cupImage.texture, drawn = !n.Has("image"), shadow] {
                                  return drawn ? DrawCupSilhouette(*picture, shadow) : Silhouette(*picture, shadow);
                                },
                                kCupArtSize, c.cupImage.name + "/silhouette");
    cups.push_back(std::move(c));
  }
  RequireKey(keys, doc, "cups", kDefaultCupKey);
  RequireKey(keys, doc, "cups", "CUP_LEGEND_002");  // the first clear grants it
  return cups;
}

// Needs the cups already read, since a price for an unknown cup is an error. The reverse is
// allowed: a cup without a price passes.
std::vector<CupData> ReadPrices(const Document& doc, const std::vector<Cups>& cups) {
  const Node root = doc.root();
  root.Only({"cupDatas"});
  std::set<std::string> cupKeys, seen;
  for (const Cups& c : cups) cupKeys.insert(c.cupKey);
  std::vector<CupData> prices;
  for (const Node& n : root.Get("cupDatas").Items(1)) {
    n.Only({"cupKey", "videoCount", "goldCost"});
    CupData p;
    p.cupKey = n.Get("cupKey").Text();
    RequireUnique(seen, n.Get("cupKey"), p.cupKey);
    if (!cupKeys.count(p.cupKey)) n.Get("cupKey").Fail("\"" + p.cupKey + "\" is not a cup of cups.json");
    p.videoCount = n.Get("videoCount").Int(0, 100);
    p.goldCost = n.Get("goldCost").Int(0, 100'000'000);
    prices.push_back(std::move(p));
  }
  return prices;
}

// Starts from a default FaceStyle and overwrites only the fields given, so an empty "style" object
// equals leaving it out.
FaceStyle ReadStyle(const Node& n) {
  n.Only({"ink", "eyeWhite", "tongue", "cheeks", "pupils", "brows", "whiskers", "eyeSize", "eyeSpacing", "lashes",
          "glasses", "freckles", "moustache"});
  FaceStyle s;
  if (n.Has("ink")) s.ink = n.Get("ink").Colour();
  if (n.Has("eyeWhite")) s.eyeWhite = n.Get("eyeWhite").Colour();
  if (n.Has("tongue")) s.tongue = n.Get("tongue").Colour();
  if (n.Has("cheeks")) s.cheeks = n.Get("cheeks").Colour();
  if (n.Has("pupils")) s.pupils = n.Get("pupils").Flag();
  if (n.Has("brows")) s.brows = Named<BrowStyle>(n.Get("brows"), BrowStyleNamed, BrowStyleNames);
  if (n.Has("whiskers")) s.whiskers = n.Get("whiskers").Flag();
  if (n.Has("lashes")) s.lashes = n.Get("lashes").Flag();
  if (n.Has("glasses")) s.glasses = n.Get("glasses").Colour();
  if (n.Has("freckles")) s.freckles = n.Get("freckles").Colour();
  if (n.Has("moustache")) s.moustache = n.Get("moustache").Colour();
  if (n.Has("eyeSize")) s.eyeSize = n.Get("eyeSize").Number(0.3f, 2.0f);
  if (n.Has("eyeSpacing")) s.eyeSpacing = n.Get("eyeSpacing").Number(0.1f, 0.7f);
  return s;
}

// A frame must name its eyes and mouth; the rest falls back to FaceFrame's defaults. An animation
// has at least one frame, so a list that is present is never empty.
std::vector<FaceFrame> ReadFrames(const Node& list) {
  std::vector<FaceFrame> frames;
  for (const Node& n : list.Items(1)) {
    n.Only({"eyes", "mouth", "look", "mouthSize", "sweat", "tears"});
    FaceFrame f;
    f.eyes = Named<EyeShape>(n.Get("eyes"), EyeShapeNamed, EyeShapeNames);
    f.mouth = Named<MouthShape>(n.Get("mouth"), MouthShapeNamed, MouthShapeNames);
    if (n.Has("look")) f.look = n.Get("look").Pair(-0.1f, 0.1f);
    if (n.Has("mouthSize")) f.mouthSize = n.Get("mouthSize").Number(0.3f, 2.0f);
    if (n.Has("sweat")) f.sweat = n.Get("sweat").Flag();
    if (n.Has("tears")) f.tears = n.Get("tears").Flag();
    frames.push_back(f);
  }
  return frames;
}

// Animation key -> frames, every key checked against the seven.
std::map<std::string, std::vector<FaceFrame>> ReadAnimations(const Node& n) {
  std::map<std::string, std::vector<FaceFrame>> out;
  // An empty record used only to ask whether a key is known. FramesFor works from a fixed table
  // and needs no Init call.
  Faces probe;
  for (const auto& [key, list] : n.Members()) {
    if (!probe.FramesFor(key)) {
      std::string all;
      for (const char* k : kFaceAnimationKeys) all += std::string(all.empty() ? "" : ", ") + "\"" + k + "\"";
      list.Fail("not a face animation (the seven are " + all + ")");
    }
    out[key] = ReadFrames(list);
  }
  return out;
}

// Resolves the animations per face: the shared lists come first and the face's own lists replace
// them key by key. The style then applies to all frames of that face.
std::vector<Faces> ReadFaces(const Document& doc) {
  const Node root = doc.root();
  root.Only({"animations", "faces"});
  // The shared set need not hold all seven animations. A gap matters only for a face that does not
  // fill it, and is reported there.
  const auto shared = ReadAnimations(root.Get("animations"));
  std::vector<Faces> faces;
  std::set<std::string> ids;
  for (const Node& n : root.Get("faces").Items(1)) {
    n.Only({"faceId", "videocount", "goldCost", "style", "animations"});
    Faces f;
    f.faceId = n.Get("faceId").Text();
    RequireUnique(ids, n.Get("faceId"), f.faceId);
    f.videocount = n.Get("videocount").Int(0, 100);
    if (n.Has("goldCost")) f.goldCost = n.Get("goldCost").Int(0, 100'000'000);
    const FaceStyle style = n.Has("style") ? ReadStyle(n.Get("style")) : FaceStyle{};
    // A fresh copy for each face, so that one face's replacements do not leak into the next. A
    // replacement swaps the whole list: three shared frames and one own frame leave one frame.
    auto animations = shared;
    if (n.Has("animations"))
      for (auto& [key, frames] : ReadAnimations(n.Get("animations"))) animations[key] = std::move(frames);
    for (const char* key : kFaceAnimationKeys) {
      auto it = animations.find(key);
      if (it == animations.end())
        n.FailAt("animations", std::string("no frames for \"") + key + "\", here or in the shared animations");
      // Dereferenced without a test because the key comes from kFaceAnimationKeys, the same array
      // FramesFor searches.
      std::vector<Sprite>& sprites = *f.FramesFor(key);
      for (size_t i = 0; i < it->second.size(); ++i)
        sprites.push_back(LaterSprite(kFaceFrameSize, kFaceFrameSize,
                                      [style, frame = it->second[i]] { return DrawFace(style, frame, kFaceFrameSize); },
                                      kFaceFrameSize, f.faceId + "/" + key + "/" + std::to_string(i)));
    }
    faces.push_back(std::move(f));
  }
  RequireKey(ids, doc, "faces", kDefaultFaceKey);
  return faces;
}

// The position in the list is the chapter, as the records carry no key of their own. All fields
// are required, and fewer than kMinChapters entries is an error.
std::vector<StageThemeColor> ReadChapters(const Document& doc, ArtLibrary& art) {
  const Node root = doc.root();
  root.Only({"themecolors"});
  std::vector<StageThemeColor> out;
  for (const Node& n : root.Get("themecolors").Items(kMinChapters)) {
    n.Only({"buttonNormalColor", "buttonSelectedColor", "buttonLockColor", "lockerColor", "selectorColor",
            "starOnColor", "starOffColor", "starOffSelectedColor", "numberSelectedColor", "lockerImage"});
    StageThemeColor t;
    t.buttonNormalColor = n.Get("buttonNormalColor").Colour();
    t.buttonSelectedColor = n.Get("buttonSelectedColor").Colour();
    t.buttonLockColor = n.Get("buttonLockColor").Colour();
    t.lockerColor = n.Get("lockerColor").Colour();
    t.selectorColor = n.Get("selectorColor").Colour();
    t.starOnColor = n.Get("starOnColor").Colour();
    t.starOffColor = n.Get("starOffColor").Colour();
    t.starOffSelectedColor = n.Get("starOffSelectedColor").Colour();
    t.numberSelectedColor = n.Get("numberSelectedColor").Colour();
    t.lockerImage = SvgSprite(art, n.Get("lockerImage"), kLockIconSize, kLockIconSize, kLockIconSize);
    out.push_back(std::move(t));
  }
  return out;
}

AnimationCurve ReadRankCurve(const Document& doc) {
  const Node root = doc.root();
  root.Only({"keys"});
  std::vector<Keyframe> keys;
  constexpr float kBig = 1e6f;
  for (const Node& n : root.Get("keys").Items(1)) {
    n.Only({"time", "value", "inTangent", "outTangent"});
    Keyframe k;
    k.time = n.Get("time").Number(-kBig, kBig);
    // Equal times are refused as well as falling ones: after a key at 0.5 the next must be above
    // 0.5. This keeps the distance between neighbouring keys above zero.
    if (!keys.empty() && k.time <= keys.back().time) n.Get("time").Fail("times must rise from key to key");
    k.value = n.Get("value").Number(-kBig, kBig);
    if (n.Has("inTangent")) k.inTangent = n.Get("inTangent").Number(-kBig, kBig);
    if (n.Has("outTangent")) k.outTangent = n.Get("outTangent").Number(-kBig, kBig);
    keys.push_back(k);
  }
  return AnimationCurve(std::move(keys));
}

std::vector<Sprite> ReadBackgrounds(const Document& doc, ArtLibrary& art) {
  const Node root = doc.root();
  root.Only({"backgrounds"});
  std::vector<Sprite> out;
  for (const Node& n : root.Get("backgrounds").Items(kMinChapters)) {
    n.Only({"name", "top", "bottom", "art"});
    // Refers to the string inside the parsed file, not to the temporary Node, so it stays valid
    // through the loop body.
    const std::string& name = n.Get("name").Text();
    const Color top = n.Get("top").Colour(), bottom = n.Get("bottom").Colour();
    // Stays empty when the entry has no "art"; the drawing function tests for that and returns the
    // plain gradient.
    Texture scene;
    if (n.Has("art")) {
      scene = art.SvgLater(n.Get("art").Text(), kBackgroundWidth, kBackgroundHeight);
      if (!scene) n.Get("art").Fail("no usable picture " + art.directory() + "/" + n.Get("art").Text() + ".svg");
    }
    // Colours and scene are captured by value because drawing happens after this loop and the
    // Document are gone.
    out.push_back(LaterSprite(kBackgroundWidth, kBackgroundHeight, [top, bottom, scene] {
      Image img = art::Gradient(kBackgroundWidth, kBackgroundHeight, top, bottom);
      if (!scene) return img;
      // The chapter's scene is painted over its sky.
      Canvas c(kBackgroundWidth, kBackgroundHeight);
      // The gradient becomes the canvas content first, so the scene blends over it and its
      // transparent parts show the sky.
      c.image() = std::move(img);
      c.DrawImage(*scene, Rect{0, 0, static_cast<float>(kBackgroundWidth), static_cast<float>(kBackgroundHeight)},
                  Color::White());
      return std::move(c.image());
    }, kBackgroundPixelsPerUnit, name));
  }
  return out;
}

Sprite ReadButton(const Node& n) {
  n.Only({"color", "width", "height", "radius"});
  const int w = n.Get("width").Int(8, 2048), h = n.Get("height").Int(8, 2048);
  // The radius may be at most half the shorter side, where the ends become round: a 200 x 60
  // button allows up to 30.
  const float r = n.Get("radius").Number(0, static_cast<float>(std::min(w, h)) / 2);
  const Color color = n.Get("color").Colour();
  // At 100 pixels per unit, a button 200 pixels wide measures 2 world units. The sprite is named
  // after its field, such as "ableBtnSpr".
  return LaterSprite(w, h, [w, h, r, color] { return art::RoundedRect(w, h, r, ShapeStyle::Filled(color)); }, 100,
                     n.path());
}

}  // namespace

// Supplies the texts from disk, with kContentFileLimit passed on as the limit for a file, and
// leaves the rest to the other overload.
Catalogue LoadCatalogue(const std::string& contentDir) {
  return LoadCatalogue(contentDir, [](const std::string& file, std::string& text, std::string& why) {
    return ReadRegularFile(file, kContentFileLimit, text, why);
  });
}

Catalogue LoadCatalogue(const std::string& contentDir, const CatalogueTexts& texts) {
  auto Read = [&](const std::string& dir, const char* name) { return ReadWith(texts, dir, name); };
  const std::string dir = contentDir + "/catalogue";
  // Only the JSON texts come through the callback; pictures are still looked up in the art folder
  // under contentDir.
  ArtLibrary art(contentDir + "/art");
  Catalogue c;
  c.cups = ReadCups(Read(dir, "cups.json"), art);
  c.prices = ReadPrices(Read(dir, "prices.json"), c.cups);
  c.faces = ReadFaces(Read(dir, "faces.json"));
  c.themecolors = ReadChapters(Read(dir, "chapters.json"), art);
  c.rankCurve = ReadRankCurve(Read(dir, "rank_curve.json"));
  c.backgrounds = ReadBackgrounds(Read(dir, "backgrounds.json"), art);
  // Held in a variable because two buttons are read from it and their Nodes refer to it. The other
  // files are read in a single expression, which keeps their temporary Document alive long enough.
  const Document buttons = Read(dir, "buttons.json");
  buttons.root().Only({"ableBtnSpr", "disableBtnSpr"});
  c.ableBtnSpr = ReadButton(buttons.root().Get("ableBtnSpr"));
  c.disableBtnSpr = ReadButton(buttons.root().Get("disableBtnSpr"));
  return c;
}

// Undoes the "/art" that LoadCatalogue appends: an art folder of "x/content/art" gives
// "x/content".
std::string DefaultContentDir() {
  return std::filesystem::path(ArtLibrary::Get().directory()).parent_path().string();
}

// Picks the textures by sprite name: a cup drawn from its shape carries its own key, while one
// from an SVG carries the picture's name and is left out with its silhouette. The picture is
// queued ahead of the silhouette that is made from it.
void DrawCollectionArtAside(const ResourceControl& _resources) {
  std::vector<Texture> art;
  for (const Cups& c : _resources.cupData)
    if (c.cupImage.name == c.cupKey) art.insert(art.end(), {c.cupImage.texture, c.cupSiluette.texture});
  // An SVG picture draws through SDL, which is not for a second thread: those wait for
  // their screen.
  for (const Faces& f : _resources.faceData)
    if (!f.ingameBasic.empty()) art.push_back(f.ingameBasic.front().texture);
  DrawAside(std::move(art));
}

// Copies, so the Catalogue keeps its records and can be applied again. Whatever the controller's
// list held before is replaced.
void Catalogue::ApplyTo(DataControl& _data) const { _data.cupDatas = prices; }

void Catalogue::ApplyTo(ResourceControl& _resources) const {
  _resources.cupData = cups;
  _resources.faceData = faces;
  _resources.themecolors = themecolors;
  _resources.rankCurve = rankCurve;
  _resources.bgList = backgrounds;
  _resources.ableBtnSpr = ableBtnSpr;
  _resources.disableBtnSpr = disableBtnSpr;
}

}  // namespace bf
