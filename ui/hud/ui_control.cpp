// The HUD controller: hooks, the call journal and the in-stage HUD (gauge, stars, markers,
// titles, endless gold). The menus and the screen flow are in menu.cpp.
#include "ui/hud/ui_control.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/data_control.h"
#include "engine/core/scene.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "game/game_control.h"
#include "game/sound_control.h"
#include "data/resource_control.h"

namespace bf {

// ---- texts --------------------------------------------------------------------------------

TextSlot& TextSlot::operator=(const std::string& s) {
  // The assignment works without a label; value_ is set first, so text() and the comparisons
  // follow the last assigned string and never what the label shows.
  value_ = s;
  if (label) label->text = s;
  return *this;
}

// Works on printed digits instead of scaling by 10, because a multiplication could itself round a
// value onto or off a half. The buffer holds the largest double, 309 digits before the point and
// 60 after it.
std::string FormatF1(double value) {
  // The exact decimal expansion, then one decimal rounded half away from zero.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.60f", std::fabs(value));
  std::string digits(buf);
  const size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  int tenth = digits[dot + 1] - '0';
  // One digit settles the rounding because the expansion is exact: 0.25 has a 5 here and gives
  // "0.3", while 0.35 is stored just below itself, reads 0.3499..., and gives "0.3".
  const bool up = digits[dot + 2] >= '5';
  // Only a tenth of 9 carries. For 9.96 the tenth wraps to 0, the loop turns "9" into "0", i runs
  // below 0 and a leading 1 is put in front: "10.0".
  if (up && ++tenth == 10) {
    tenth = 0;
    // Carry into the whole part.
    int i = static_cast<int>(whole.size()) - 1;
    while (i >= 0 && whole[i] == '9') whole[i--] = '0';
    if (i < 0)
      whole.insert(whole.begin(), '1');
    else
      ++whole[i];
  }
  std::string out = whole + "." + static_cast<char>('0' + tenth);
  // The sign was dropped by fabs and comes back here. Negative zero prints as "0.0".
  if (std::signbit(value) && value != 0) out.insert(out.begin(), '-');
  return out;
}

// Tries one digit more at a time: 12.5 fails as "1e+01" and "12" and stops at three digits. Nine
// significant digits are enough to restore any finite float, so the loop needs no fallback.
std::string FormatGeneral(float value) {
  char buf[64];
  // The fewest digits that read back as the same float.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  return buf;
}

namespace {
// Journal arguments carry at most six significant digits, so a test that compares journal text
// must expect 0.1 for 0.1f and not its longer stored value.
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}
std::string Num(int v) { return std::to_string(v); }
UserData& User() { return DataControl::USER_DATA; }
}  // namespace

int WholePercent(int count, int total) {
  // In integers: a float share of 53 / 100 floors to 52.
  if (total <= 0) return 0;
  // Widened before the multiplication, since count * 100 would overflow an int from about 21.5
  // million on.
  return static_cast<int>(static_cast<long long>(count) * 100 / total);
}

// ---- journal ------------------------------------------------------------------------------

void UIControl::Record(const std::string& call) {
  if (!recordCalls) return;
  // Drops the oldest half in one go, so shifting the vector is paid once per 1000 calls and not on
  // every call at the limit. CountCalls and LastCall therefore see only what is still kept.
  if (calls.size() >= kMaxCalls) calls.erase(calls.begin(), calls.begin() + kMaxCalls / 2);
  calls.push_back(call);
}

// The opening bracket is part of the match, so "ShowOption" does not also count
// "ShowOptionIngame(...)".
int UIControl::CountCalls(const std::string& name) const {
  int n = 0;
  for (const auto& c : calls)
    if (c.compare(0, name.size() + 1, name + "(") == 0) ++n;
  return n;
}

std::string UIControl::LastCall(const std::string& name) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->compare(0, name.size() + 1, name + "(") == 0) return *it;
  return "";
}

// ---- hooks ----------------------------------------------------------------------------------

void UIControl::OnCreate() {
  scene().GetService<Input>().multiTouchEnabled = false;
  _instance = this;
  if (appVersion.empty()) appVersion = Device::AppVersion();
  // The full gauge size has to be read before ParticlesLeft first shrinks the gauge. Bar widths
  // and marker places are all computed from this stored size, never from the current one.
  if (particlesGauge)
    if (RectTransform* rt = particlesGauge->rectTransform()) particleGaugeInitsize = rt->size();
  // With the depth above zero, Entry does not list what the HUD calls on itself here. OnStart does
  // the same.
  ++journalDepth_;
  HideOption();
  --journalDepth_;
}

void UIControl::OnStart() {
  ++journalDepth_;
  ShowStageList();
  RefreshSystemstate();
  --journalDepth_;
}

void UIControl::OnDestroy() {
  // Clears the pointer only while it is still this HUD's, so one that has registered itself since
  // stays reachable.
  if (_instance == this) _instance = nullptr;
}

// References are walked in groups of one type, as each braced list needs a single pointer type. A
// Ref added to the class must join its group here, or it is left out of the remapping.
void UIControl::RemapRefs(const RefRemap& m) {
  for (Ref<UIImage>* r : {&particlesGauge, &minWaterGauge, &keyWaterPoint, &infButton, &infTitle, &consentToggle,
                          &consentIcon, &optionsShade})
    r->Remap(m);
  consentLabel.Remap(m);
  for (Ref<UIText>* r : {&particleLeft, &stageName, &stageNumber, &goldIngameText, &gravity, &infinityRecord})
    r->Remap(m);
  for (Ref<RectTransform>* r : {&star1pos, &star2pos, &star3pos}) r->Remap(m);
  for (Ref<GameObject>* r : {&goldIngame, &gameStarter, &ingameGUI, &stageListParent, &popupParent, &stageList, &locker})
    r->Remap(m);
  infiniteModeHeight.Remap(m);
  for (auto* list : {&stars, &toggleUI})
    for (auto& r : *list) r.Remap(m);
  for (auto* list : {&vibeIcon, &soundIcon, &ingameToggles2, &ingameToggles})
    for (auto& r : *list) r.Remap(m);
}

// ---- gauge and stars ------------------------------------------------------------------------

void UIControl::ParticlesLeft(int _curParticles, int _maxParticles) {
  Entry e(*this, "ParticlesLeft(" + Num(_curParticles) + "," + Num(_maxParticles) + ")");
  // An empty maximum gives an empty gauge instead of a division by zero. With 53 of 100 and a full
  // width of 200 the bar becomes 106 wide and the text "53%".
  const float r = _maxParticles != 0 ? static_cast<float>(_curParticles) / static_cast<float>(_maxParticles) : 0;
  const float W = particleGaugeInitsize.x, H = particleGaugeInitsize.y;
  if (particlesGauge)
    if (RectTransform* rt = particlesGauge->rectTransform()) rt->sizeDelta = {r * W, H};
  if (particleLeft) particleLeft->text = std::to_string(WholePercent(_curParticles, _maxParticles)) + "%";
}

void UIControl::RefreshStars(int _particles, int _maxparticles) {
  Entry e(*this, "RefreshStars(" + Num(_particles) + "," + Num(_maxparticles) + ")");
  const float r = _maxparticles != 0 ? static_cast<float>(_particles) / static_cast<float>(_maxparticles) : 0;
  // The thresholds are the shares stored by SetStarPos, so that call has to come first; until then
  // they are 0 and no star fades. With 0.4, 0.6 and 0.8, a share of 0.7 fades and enlarges only
  // the third star and brings the other two to full.
  const float rates[3] = {_star1rate, _star2rate, _star3rate};
  for (int i = 2; i >= 0; --i) {
    if (i >= static_cast<int>(stars.size())) continue;
    GameObject* star = stars[i].Get();
    if (!star) continue;
    UIImage* img = star->GetComponent<UIImage>();
    const bool below = r < rates[i];
    if (img) TweenColor(img, below ? ResourceControl::colorWhiteZero : ResourceControl::colorWhiteFull, kStarTime);
    TweenScale(star, below ? kStarFadedScale : 1.0f, kStarTime).SetEase(Ease::OutExpo);
  }
}

void UIControl::StarEarned(int _index) {
  Entry e(*this, "StarEarned(" + Num(_index) + ")");
  if (_index < 0 || _index >= static_cast<int>(stars.size()) || !stars[_index]) return;
  GameObject* star = stars[_index].Get();
  // The lit picture is the star's second child; a star without one is left as it is.
  if (star->childCount() < 2) return;
  if (auto* lit = star->GetChild(1)->GetComponent<UIImage>()) lit->color = Color::White();
}

void UIControl::InitStars() {
  for (auto& s : stars) {
    GameObject* star = s.Get();
    if (!star) continue;
    // Tweens still running from RefreshStars would overwrite the reset values. Scale is tweened on
    // the object and colour on its image, so both targets are cleared.
    KillTweens(star);
    star->transform.localScale = {1, 1};
    if (auto* img = star->GetComponent<UIImage>()) {
      KillTweens(img);
      img->color = Color::White();
    }
    // A star lit in the last stage goes out for the next one.
    if (star->childCount() >= 2)
      if (auto* lit = star->GetChild(1)->GetComponent<UIImage>()) lit->color = ResourceControl::colorWhiteZero;
  }
}

void UIControl::SetStarCounts(int _count) {
  Entry e(*this, "SetStarCounts(" + Num(_count) + ")");
  // Resets every star before the count is applied, including those about to be hidden, so none
  // comes back later with a faded colour or enlarged scale.
  InitStars();
  for (int i = 0; i < static_cast<int>(stars.size()); ++i)
    if (GameObject* s = stars[i].Get()) s->SetActive(i < _count);
}

void UIControl::SetStarPos(float _star1, float _star2, float _star3) {
  Entry e(*this, "SetStarPos(" + Num(_star1) + "," + Num(_star2) + "," + Num(_star3) + ")");
  // Percentages are kept as shares from 0 to 1, the unit RefreshStars compares with. They are
  // stored even when the markers are missing.
  _star1rate = _star1 / 100;
  _star2rate = _star2 / 100;
  _star3rate = _star3 / 100;
  const float W = particleGaugeInitsize.x;
  const float rates[3] = {_star1rate, _star2rate, _star3rate};
  RectTransform* marks[3] = {star1pos.Get(), star2pos.Get(), star3pos.Get()};
  // Positions are measured from the middle of the gauge, hence the half width taken off: 75
  // percent of a 200 wide gauge lands at 150 - 100 = 50.
  for (int i = 0; i < 3; ++i)
    if (marks[i]) marks[i]->SetAnchoredPosition({rates[i] * W - 0.5f * W, 0});
}

void UIControl::SetMinWaterLine(float _percent) {
  Entry e(*this, "SetMinWaterLine(" + Num(_percent) + ")");
  if (!minWaterGauge) return;
  if (RectTransform* rt = minWaterGauge->rectTransform())
    rt->sizeDelta = {_percent / 100 * particleGaugeInitsize.x, particleGaugeInitsize.y};
}

void UIControl::SetKeyWaterLine(float _percent) {
  Entry e(*this, "SetKeyWaterLine(" + Num(_percent) + ")");
  if (!keyWaterPoint) return;
  GameObject& marker = keyWaterPoint->gameObject();
  // Zero or less means no key mark for this stage. The marker is switched on again explicitly,
  // because an earlier stage may have hidden it.
  if (_percent > 0) {
    marker.SetActive(true);
    const float W = particleGaugeInitsize.x;
    if (RectTransform* rt = keyWaterPoint->rectTransform()) rt->SetAnchoredPosition({_percent / 100 * W - 0.5f * W, 0});
  } else {
    marker.SetActive(false);
  }
}

void UIControl::SetStageName(const std::string& _name) {
  Entry e(*this, "SetStageName(" + _name + ")");
  const std::string title = "stage " + _name;
  if (stageName) stageName->text = title;
  if (stageNumber) stageNumber->text = stageName ? stageName->text : title;
}

void UIControl::SetStageNameToInfinite(const std::string& _name) {
  Entry e(*this, "SetStageNameToInfinite(" + _name + ")");
  // The name goes to the journal only; the title is blanked and stageNumber is not touched.
  if (stageName) stageName->text.clear();
}

void UIControl::RefreshUserGold() {
  Entry e(*this, "RefreshUserGold()");
  // Reads the coins as they are now, so the balance must be changed before this call. The same
  // call then writes the user data, even when there is no gold text to update.
  if (goldIngameText) TweenText(goldIngameText.Get(), std::to_string(User().coins), kGoldTime);
  SoundControl::PlayFxSound("coin");
  if (DataControl* data = DataControl::_instance) data->WriteUserData();
}

void UIControl::RequestGoldEffect(Vec3 _position) {
  Entry e(*this, "RequestGoldEffect(" + Num(_position.x) + "," + Num(_position.y) + "," + Num(_position.z) + ")");
  if (!goldEarnLine.build) return;
  GameControl* gc = GameControl::_instance;
  // Without a game controller or stage parent the effect is created with a null parent.
  GameObject* parent = gc && gc->_StageParent ? gc->_StageParent.Get() : nullptr;
  GameObject* fx = scene().Instantiate(goldEarnLine, parent);
  fx->SetParent(parent, false);
  // Placed after SetParent so that the requested position is the last one written; z is set apart
  // because SetPosition is given only x and y.
  fx->transform.SetPosition({_position.x, _position.y});
  fx->transform.z = _position.z;
}

void UIControl::OnGravityChanged(float _val) {
  Entry e(*this, "OnGravityChanged(" + Num(_val) + ")");
  if (gravity) gravity->text = FormatGeneral(_val);
  // Applied even without a label, since the text is only a read-out of this shared value.
  GameControl::GRAVITY_SCALE = _val;
}

}  // namespace bf
