// STAND-INS: see popup_standins.h.
#include "ui/hud/popup_standins.h"

#include <cstdio>
#include <functional>
#include <utility>

#include "data/data_control.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "game/game_control.h"
#include "ui/hud/ui_control.h"
#include "ui/kit/popup.h"
#include "ui/kit/widgets.h"

namespace bf {

using namespace widgets;

namespace {

// A dimmed screen with a card: title, a line under it, and up to two buttons.
struct CardButton {
  std::string label;
  Color top, bottom;
  std::function<void(GameObject& screen)> action;
};

void BuildCard(GameObject& root, const std::string& title, const std::string& line, std::vector<CardButton> buttons) {
  root.AddComponent<RectTransform>()->StretchToParent();
  auto* dim = root.AddComponent<UIImage>();
  dim->color = hudcolor::kShade;  // blocks taps on what lies beneath
  RoundedImage* card = Panel(&root, "Card", kCenter, {0, 60}, {820, 620}, Color::White(), Color::Bytes(232, 240, 252), 56);
  card->shadow = Color::Bytes(0, 0, 0, 90);
  card->shadowOffset = {0, -14};
  GameObject* c = &card->gameObject();
  Text(c, "Title", kTop, {0, -120}, {760, 110}, title, 84, hudcolor::kInk);
  Text(c, "Line", kTop, {0, -240}, {760, 80}, line, 46, Color::Bytes(90, 104, 130), false);
  const float spread = buttons.size() > 1 ? 190.0f : 0.0f;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const CardButton b = buttons[i];
    float x = buttons.size() > 1 ? (i == 0 ? -spread : spread) : 0;
    GameObject* screen = &root;
    PushButton(c, b.label, kBottom, {x, 130}, {340, 130}, b.top, b.bottom, "", b.label, 56,
               [screen, b] { b.action(*screen); });
  }
}

}  // namespace

void PopupStandIn::OnCreate() {
  UIControl* ui = UIControl::_instance;
  if (ui && ui->popupParent) gameObject().SetParent(ui->popupParent.Get(), false);
}

void PopupStandIn::Close() { scene().Destroy(&gameObject()); }

// ---- templates --------------------------------------------------------------------------------

namespace {

// A stand-in screen: its component and a card whose buttons call the component's ways out
// (the last of two is the green one that goes on).
template <class T>
Template Card(const std::string& name, const std::string& title, const std::string& line,
              std::vector<std::pair<std::string, void (T::*)()>> ways) {
  return {name, [=](GameObject& root) {
            root.AddComponent<T>();
            std::vector<CardButton> buttons;
            for (size_t i = 0; i < ways.size(); ++i) {
              const bool go = ways.size() > 1 && i + 1 == ways.size();
              auto way = ways[i].second;
              buttons.push_back({ways[i].first, go ? hudcolor::kGreenTop : hudcolor::kBlueTop,
                                 go ? hudcolor::kGreenBottom : hudcolor::kBlueBottom,
                                 [way](GameObject& screen) {
                                   if (T* t = screen.GetComponent<T>()) (t->*way)();
                                 }});
            }
            BuildCard(root, title, line, buttons);
            // Back takes the first way out, as its button does.
            BackTakes(root, [screen = Ref<GameObject>(&root), way = ways.front().second] {
              if (T* t = screen ? screen->GetComponent<T>() : nullptr) (t->*way)();
            });
          }};
}

}  // namespace

Template MakeGiftBoxStandIn() {
  return Card<UI_giftBox>("GiftBox", "Gift box", "three keys, three gifts", {{"Close", &UI_giftBox::Close}});
}

}  // namespace bf
