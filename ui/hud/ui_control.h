// The HUD controller: every fixed screen element of the game. In a stage: the liquid gauge
// with its percentage, the three stars, the threshold markers, the titles and the endless
// gold. Around play: the screen flow between stage list, start overlay and play, the two
// option groups, the sound and vibration settings, the endless-mode lock, the result
// screens, the collection and the gift box, and the switch between normal and endless mode.
//
// The layout is built by AddHud (ui/hud/hud_layout.h); every scene reference may be missing,
// and an operation whose element is missing leaves that element alone.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

// A UI text that other parts write by assigning a string (the cup writes the endless height).
// It keeps the text itself too, so it reads back the same with or without its label.
class TextSlot {
 public:
  Ref<UIText> label;
  TextSlot& operator=(const std::string& s);
  const std::string& text() const { return value_; }
  void clear() { *this = std::string(); }
  void Remap(const RefRemap& m) { label.Remap(m); }
  bool operator==(const std::string& s) const { return value_ == s; }
  bool operator==(const char* s) const { return value_ == s; }
  friend std::ostream& operator<<(std::ostream& os, const TextSlot& t) { return os << t.value_; }

 private:
  std::string value_;
};

class UIControl : public Copyable<UIControl> {
 public:
  static inline UIControl* _instance = nullptr;

  // Haptic types for Vibe.
  static constexpr int kHapticLightImpact = 0;
  static constexpr int kHapticMediumImpact = 1;

  // ---- in-stage HUD (authored) ----
  Ref<UIImage> particlesGauge;
  Ref<UIText> particleLeft;
  Ref<UIImage> minWaterGauge;
  Ref<UIImage> keyWaterPoint;
  Ref<RectTransform> star1pos, star2pos, star3pos;
  std::vector<Ref<GameObject>> stars;
  Ref<UIText> stageName;
  Ref<UIText> stageNumber;
  Ref<GameObject> goldIngame;
  Ref<UIText> goldIngameText;
  Template goldEarnLine;
  Ref<UIText> gravity;
  TextSlot infiniteModeHeight;

  // ---- menus (authored) ----
  Ref<GameObject> gameStarter;
  Ref<GameObject> ingameGUI;
  Template stageListUIPrefab;
  Ref<GameObject> stageListParent;
  Ref<GameObject> popupParent;
  Ref<GameObject> stageList;
  Template stageClear, stageFailed, infinitePage, shop, gachaPrefab;
  Template quitPrompt;  // asked before the game closes
  std::vector<Ref<UIImage>> vibeIcon;
  Sprite vibeOnSprite, vibeOffSprite;
  std::vector<Ref<UIImage>> soundIcon;
  Sprite soundOnSprite, soundOffSprite;
  Ref<UIText> infinityRecord;
  Ref<UIImage> infButton, infTitle;
  Sprite infAvailable, infUnavailable, infTitleAvailable, infTitleUnavailable;
  Ref<GameObject> locker;
  Color infTextColorUnAvailable = Color::Bytes(120, 130, 150);
  Vec2 infAvailableTextPos, infUnavailableTextPos;
  std::vector<Ref<GameObject>> toggleUI;
  std::vector<Ref<UIImage>> ingameToggles2;
  std::vector<Ref<UIImage>> ingameToggles;
  // The consent switch: folds out with the stage-list options, below them, with a line
  // saying what it is set to.
  Ref<UIImage> consentToggle, consentIcon;
  Ref<UIText> consentLabel;
  Sprite consentOnSprite, consentOffSprite;
  static constexpr float kConsentY = -295;
  // Dims the stage list while its options are out, and folds them when tapped.
  Ref<UIImage> optionsShade;

  // The platform's version text; "9.9.9" is the developer build that owns everything.
  std::string appVersion;

  // Timings and places of the option groups.
  static constexpr float kFoldTime = 0.3f;
  static constexpr float kFoldedY2 = -60;  // stage-list options, folded
  static constexpr float kFoldedY = 0;     // in-play options, folded
  static constexpr float kStarTime = 0.3f;
  static constexpr float kStarFadedScale = 1.8f;
  static constexpr float kGoldTime = 0.3f;
  static constexpr const char* kDeveloperVersion = "9.9.9";
  static constexpr const char* kFirstClearGift = "CUP_LEGEND_002";
  static constexpr int kDefaultInfinityLevel = 30;  // when no catalogue is there

  // ---- in-stage HUD ----
  void ParticlesLeft(int _curParticles, int _maxParticles);
  void RefreshStars(int _particles, int _maxparticles);
  void StarEarned(int _index);
  void InitStars();
  void SetStarCounts(int _count);
  void SetStarPos(float _star1, float _star2, float _star3);
  void SetMinWaterLine(float _percent);
  void SetKeyWaterLine(float _percent);
  void SetStageName(const std::string& _name);
  void SetStageNameToInfinite(const std::string& _name);
  void RefreshUserGold();
  void RequestGoldEffect(Vec3 _position);
  void OnGravityChanged(float _val);

  // ---- options and settings ----
  void ShowOption();
  void HideOption();
  void ShowOptionIngame();
  void HideOptionIngame();
  void ToggleSound();
  void ToggleVibe();
  void ToggleConsent();  // personalised ads on or off, saved in the settings file
  void Vibe(int _type);
  void HardVibe();
  void RefreshSystemstate();
  void GetAllCup();

  // ---- screen flow ----
  void ShowStageList();
  void HideStageList();
  void ShowGamestarter();
  void HideGamestarter();
  void StartGame();
  void NextGame();
  void Out();
  void Replay();
  void StartInfiniteMode();
  void RefreshLocker();
  bool IsInfiniteModeOpen() const;
  void SetToInfiniteMode();
  void SetToNormalMode();
  void ShowNext(bool _isKeyEarned, bool _videoChance, int _starEarned, int _oldstar);
  void ShowRestart();
  void OpenInfiniteResult(float _currentdist, bool _isNewRecord);
  void ShowCollection();
  void ShowGacha();

  // ---- back (Escape) ----
  // What back means when no popup is on top: fold open options; in play, leave for the
  // stage list the way the Home button does; on the stage list or the title, ask before
  // leaving the game. Popups take back first with their own BackHandler.
  bool Back();
  void AskQuit();
  static constexpr int kBackPriority = -100;  // under every popup of the HUD's canvas

  // Hooks.
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemap& m) override;

  // Read-outs.
  Vec2 gaugeSize() const { return particleGaugeInitsize; }
  float starRate(int i) const { return i == 0 ? _star1rate : i == 1 ? _star2rate : _star3rate; }
  bool optionsShown() const { return isShown2; }
  bool ingameOptionsShown() const { return isShown; }
  const std::vector<float>& optionPositions() const { return ingamePos2; }
  const std::vector<float>& ingameOptionPositions() const { return ingamePos; }

  // The call journal: every operation called from outside the HUD, in order, as
  // "Name(arg,arg)" (calls the HUD makes to itself are not listed). Tests of the stage
  // parts read it.
  // It keeps the latest kMaxCalls (a long run calls the gauge thousands of times); with
  // recordCalls false it keeps nothing.
  std::vector<std::string> calls;
  bool recordCalls = true;
  static constexpr size_t kMaxCalls = 2000;
  int CountCalls(const std::string& name) const;
  std::string LastCall(const std::string& name) const;

 private:
  // Lists the call when it comes from outside; while it runs, the HUD's own calls stay unlisted.
  class Entry {
   public:
    Entry(UIControl& ui, const std::string& call) : ui_(ui) {
      if (ui_.journalDepth_ == 0) ui_.Record(call);
      ++ui_.journalDepth_;
    }
    ~Entry() { --ui_.journalDepth_; }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    UIControl& ui_;
  };
  void Record(const std::string& call);
  void Unfold(const std::vector<Ref<UIImage>>& group, const std::vector<float>& pos);
  void Unfold(bool& shown, const std::vector<Ref<UIImage>>& group, const std::vector<float>& pos,
              void (UIControl::*hide)());
  void Fold(const std::vector<Ref<UIImage>>& group, float y);
  void ShadeList(bool on);
  GameObject* OpenPopup(const Template& t);

  Vec2 particleGaugeInitsize;
  float _star1rate = 0, _star2rate = 0, _star3rate = 0;
  std::vector<float> ingamePos2{-141, -218};
  bool isShown2 = false;
  std::vector<float> ingamePos{-91, -167, -238};
  bool isShown = false;
  int journalDepth_ = 0;
};

// The fixed-point text of a number with one decimal, rounding halves away from zero
// (12.34 -> "12.3", 0 -> "0.0", 0.25 -> "0.3").
std::string FormatF1(double value);
// The whole percent of count out of total, rounded down (0 when total is not positive).
int WholePercent(int count, int total);
// A float as its shortest general text ("0.6", "1", "12.5").
std::string FormatGeneral(float value);

}  // namespace bf
