// The HUD controller.
//
// STAND-IN: the real HUD (gauge, stars, menus, result screens) replaces this file. Until
// then every operation the stage loop calls is here with its real name and arguments; each
// call is written to `calls` (so tests can see it) and nothing is drawn or opened. Vibe and
// HardVibe already vibrate as the real ones do (when the player's vibeOn allows).
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace bf {

class UIControl : public Copyable<UIControl> {
 public:
  static inline UIControl* _instance = nullptr;

  // Haptic types for Vibe.
  static constexpr int kHapticLightImpact = 0;
  static constexpr int kHapticMediumImpact = 1;

  // Endless-mode height text (written by the cup every frame of an endless run).
  std::string infiniteModeHeight;

  // Every call, in order, as "Name(arg,arg)".
  std::vector<std::string> calls;
  // Convenience for tests: how many recorded calls start with this name.
  int CountCalls(const std::string& name) const;
  // The latest recorded call of this name ("" when none).
  std::string LastCall(const std::string& name) const;

  void OnCreate() override;
  void OnDestroy() override;

  // In-stage HUD.
  void ParticlesLeft(int _curParticles, int _maxParticles);
  void RefreshStars(int _particles, int _maxparticles);
  void StarEarned(int _index);
  void SetStarCounts(int _count);
  void SetStarPos(float _star1, float _star2, float _star3);
  void SetMinWaterLine(float _percent);
  void SetKeyWaterLine(float _percent);
  void SetStageName(const std::string& _name);
  void SetStageNameToInfinite(const std::string& _name);
  void RefreshUserGold();
  void RequestGoldEffect(Vec3 _position);

  // Menus and mode switching.
  void SetToNormalMode();
  void SetToInfiniteMode();
  void ShowGamestarter();
  void HideGamestarter();
  void ShowStageList();
  void Vibe(int _type);
  void HardVibe();

  // Result screens.
  void ShowNext(bool _isKeyEarned, bool _videoChance, int _starEarned, int _oldstar);
  void ShowRestart();
  void OpenInfiniteResult(float _currentdist, bool _isNewRecord);

 private:
  void Record(std::string call);
};

}  // namespace bf
