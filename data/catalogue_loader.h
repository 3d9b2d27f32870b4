// The catalogue files of content/catalogue (cups, prices, faces, chapter colours, rank curve,
// backgrounds, buy buttons) read, checked and turned into the controllers' authored fields.
// The format is documented in content/catalogue/README.md.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/anim_curve.h"
#include "data/catalogue_records.h"
#include "data/data_control.h"
#include "engine/render/sprite.h"

namespace bf {

class ResourceControl;

// A catalogue file that cannot be used: what() reads "<file>: <field>: <what is wrong>".
// The program stops with that line and exit code 2.
class CatalogueError : public std::runtime_error {
 public:
  CatalogueError(std::string file, std::string field, const std::string& problem);
  const std::string& file() const { return file_; }
  const std::string& field() const { return field_; }

 private:
  std::string file_, field_;
};

// Sizes the art is drawn at (pixels) and how many of them make one world unit.
inline constexpr int kCupArtSize = 256;
inline constexpr int kFaceFrameSize = 128;
inline constexpr int kLockIconSize = 64;
inline constexpr int kBackgroundWidth = 270, kBackgroundHeight = 480;
inline constexpr float kBackgroundPixelsPerUnit = 50;  // 5.4 x 9.6 world units
// One chapter colour set and one background per 20 stages of the 100 endless mode needs.
inline constexpr int kMinChapters = 5;

struct Catalogue {
  std::vector<Cups> cups;            // cupIngamePrefab left empty: the game fills it
  std::vector<CupData> prices;
  std::vector<Faces> faces;
  std::vector<StageThemeColor> themecolors;
  AnimationCurve rankCurve;
  std::vector<Sprite> backgrounds;
  Sprite ableBtnSpr, disableBtnSpr;

  // Into the controllers' authored fields; call before their creation step runs (in the
  // builder that adds them).
  void ApplyTo(DataControl& _data) const;
  void ApplyTo(ResourceControl& _resources) const;
};

// Reads <contentDir>/catalogue/*.json with the art of <contentDir>/art. Throws CatalogueError.
Catalogue LoadCatalogue(const std::string& contentDir);
// The same with each file's text from `texts` (false with why: the file cannot be read);
// the fuzz targets hand in texts of their own.
using CatalogueTexts = std::function<bool(const std::string& file, std::string& text, std::string& why)>;
Catalogue LoadCatalogue(const std::string& contentDir, const CatalogueTexts& texts);
// The content folder the art library found (BRIMFUL_CONTENT_DIR, an install's share/brimful,
// up from the program's folder, or ./content).
std::string DefaultContentDir();

// The collection's pictures (cups drawn from their shapes, their silhouettes, each face's
// first frame), drawn on a thread aside (DrawAside) so the collection and the gift box open
// with them ready. A window starts it once its first frame is shown.
void DrawCollectionArtAside(const ResourceControl& _resources);

}  // namespace bf
