// The catalogue's records: one collectible cup, one collectible face with its animation
// frames, and the stage-button colours of one chapter.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/cup_art.h"
#include "data/cup_shape.h"
#include "engine/core/math.h"
#include "engine/core/template.h"
#include "engine/render/sprite.h"

namespace bf {

struct Cups {
  int32_t cupId = 0;      // which special effect a top-grade cup shows in the collection
  int32_t grade = 1;      // 1 (lowest) to 3 (highest); above 3 becomes 3 at scene start
  std::string cupKey;     // "CUP_001", "CUP_LEGEND_002", ...
  Sprite cupImage;        // menu picture
  Sprite cupSiluette;     // the same outline in one dark colour, for locked or hidden cups
  Color waterColor = Color::White();  // liquid colour in play (alpha unused)
  CupShape shape;         // what the in-game template is built from
  CupPaint paint;         // how it is drawn, in menus and in play
  // The cup placed into stages. The catalogue files carry no template: the game fills it.
  Template cupIngamePrefab;
  int32_t videocount = -1;  // views to own it; -1 while the cup is not on the price list
  int32_t goldCost = 0;
};

// The seven face animations.
inline constexpr const char* kFaceAnimationKeys[7] = {
    "cupFaceBasic",     "cupFaceDeath", "cupFaceDrop",    "cupFaceDropFar",
    "cupFaceIrritancy", "cupFaceLaugh", "cupFaceTension",
};

struct Faces {
  std::vector<Sprite> ingameBasic;
  std::vector<Sprite> ingameDeath;
  std::vector<Sprite> ingameDrop;
  std::vector<Sprite> ingameDropFar;
  std::vector<Sprite> ingameIrritancy;
  std::vector<Sprite> ingameLaugh;
  std::vector<Sprite> ingameTension;
  std::string faceId;     // "FACE_001", ...
  int32_t videocount = 0;
  int32_t goldCost = 5000;

  // Builds the animation-key lookup.
  void Init();
  // The frames of one animation key; empty for a key that is not one of the seven (or
  // before Init).
  const std::vector<Sprite>& GetSprites(const std::string& _animType) const;
  // The frame list a key names, for filling the record (nullptr for another key).
  std::vector<Sprite>* FramesFor(const std::string& _animType);

 private:
  // Member pointers rather than addresses, so a copied record looks up its own lists.
  std::unordered_map<std::string, std::vector<Sprite> Faces::*> listToDic;
};

struct StageThemeColor {
  Color buttonNormalColor = Color::White();
  Color buttonSelectedColor = Color::White();
  Color buttonLockColor = Color::White();
  Color lockerColor = Color::White();
  Color selectorColor = Color::White();
  Color starOnColor = Color::White();
  Color starOffColor = Color::White();
  Color starOffSelectedColor = Color::White();
  Color numberSelectedColor = Color::White();
  Sprite lockerImage;  // the lock icon
};

}  // namespace bf
