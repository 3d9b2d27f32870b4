// STAND-IN HUD controller: records the calls of the stage loop and shows nothing; the two
// vibrations are the real ones.
#include "ui/hud/ui_control.h"

#include <cstdio>

#include "data/data_control.h"
#include "engine/core/scene.h"
#include "engine/platform/device.h"

namespace bf {

namespace {
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
std::string Num(int v) { return std::to_string(v); }
std::string Flag(bool v) { return v ? "true" : "false"; }
}  // namespace

void UIControl::OnCreate() { _instance = this; }

void UIControl::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void UIControl::Record(std::string call) { calls.push_back(std::move(call)); }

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

void UIControl::ParticlesLeft(int c, int m) { Record("ParticlesLeft(" + Num(c) + "," + Num(m) + ")"); }
void UIControl::RefreshStars(int p, int m) { Record("RefreshStars(" + Num(p) + "," + Num(m) + ")"); }
void UIControl::StarEarned(int i) { Record("StarEarned(" + Num(i) + ")"); }
void UIControl::SetStarCounts(int c) { Record("SetStarCounts(" + Num(c) + ")"); }
void UIControl::SetStarPos(float a, float b, float c) {
  Record("SetStarPos(" + Num(a) + "," + Num(b) + "," + Num(c) + ")");
}
void UIControl::SetMinWaterLine(float p) { Record("SetMinWaterLine(" + Num(p) + ")"); }
void UIControl::SetKeyWaterLine(float p) { Record("SetKeyWaterLine(" + Num(p) + ")"); }
void UIControl::SetStageName(const std::string& n) { Record("SetStageName(" + n + ")"); }
void UIControl::SetStageNameToInfinite(const std::string& n) { Record("SetStageNameToInfinite(" + n + ")"); }
void UIControl::RefreshUserGold() { Record("RefreshUserGold()"); }
void UIControl::RequestGoldEffect(Vec3 p) {
  Record("RequestGoldEffect(" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + ")");
}
void UIControl::SetToNormalMode() {
  infiniteModeHeight.clear();
  Record("SetToNormalMode()");
}
void UIControl::SetToInfiniteMode() { Record("SetToInfiniteMode()"); }
void UIControl::ShowGamestarter() { Record("ShowGamestarter()"); }
void UIControl::HideGamestarter() { Record("HideGamestarter()"); }
void UIControl::ShowStageList() { Record("ShowStageList()"); }
void UIControl::Vibe(int t) {
  Record("Vibe(" + Num(t) + ")");
  Device& device = scene().GetService<Device>();
  if (!device.hapticsSupported || !DataControl::USER_DATA.vibeOn) return;
  if (t == kHapticLightImpact) device.HapticLight();
  if (t == kHapticMediumImpact) device.HapticMedium();
}

void UIControl::HardVibe() {
  Record("HardVibe()");
  if (DataControl::USER_DATA.vibeOn) scene().GetService<Device>().Vibrate();
}
void UIControl::ShowNext(bool k, bool v, int s, int o) {
  Record("ShowNext(" + Flag(k) + "," + Flag(v) + "," + Num(s) + "," + Num(o) + ")");
}
void UIControl::ShowRestart() { Record("ShowRestart()"); }
void UIControl::OpenInfiniteResult(float d, bool r) {
  Record("OpenInfiniteResult(" + Num(d) + "," + Flag(r) + ")");
}

}  // namespace bf
