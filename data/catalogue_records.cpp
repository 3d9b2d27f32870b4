/*
 * Maps the animation keys to the frame lists of a face. The key array and the pointer table share
 * one index order, so both must change together. Filling through FramesFor works at once, but
 * GetSprites finds nothing until Init has run.
 */
#include "data/catalogue_records.h"

namespace bf {
namespace {

using FrameList = std::vector<Sprite> Faces::*;

// Animation key -> the frame list it plays, in the order of kFaceAnimationKeys.
constexpr FrameList kFrameLists[7] = {
    &Faces::ingameBasic,     &Faces::ingameDeath, &Faces::ingameDrop,    &Faces::ingameDropFar,
    &Faces::ingameIrritancy, &Faces::ingameLaugh, &Faces::ingameTension,
};

}  // namespace

void Faces::Init() {
  // Makes a repeated Init harmless.
  listToDic.clear();
  for (int i = 0; i < 7; ++i) listToDic.emplace(kFaceAnimationKeys[i], kFrameLists[i]);
}

const std::vector<Sprite>& Faces::GetSprites(const std::string& _animType) const {
  // Static, so the returned reference stays valid.
  static const std::vector<Sprite> kNone;
  auto it = listToDic.find(_animType);
  return it == listToDic.end() ? kNone : this->*(it->second);
}

std::vector<Sprite>* Faces::FramesFor(const std::string& _animType) {
  for (int i = 0; i < 7; ++i)
    if (_animType == kFaceAnimationKeys[i]) return &(this->*kFrameLists[i]);
  return nullptr;
}

}  // namespace bf
