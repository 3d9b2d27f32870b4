/*
 * Asks whether to leave the app and carries out the answer. The template covers the screen with a
 * shade and a card, and on creation the component attaches the prompt to the popup layer. STAY and
 * back both run Stay, which destroys the prompt; LEAVE first hands the quit to the device.
 */
#include "ui/hud/quit_prompt.h"

#include "engine/core/scene.h"
#include "engine/platform/device.h"
#include "ui/kit/popup.h"
#include "ui/kit/widgets.h"

namespace bf {

using namespace widgets;
namespace hc = hudcolor;

void UI_quitPrompt::OnCreate() { AttachToPopupLayer(gameObject()); }

void UI_quitPrompt::Stay() {
  // A second tap or a back press after the prompt was destroyed does nothing.
  if (gameObject().IsAlive()) scene().Destroy(&gameObject());
}

void UI_quitPrompt::Leave() {
  scene().GetService<Device>().RequestQuit();
  // RequestQuit is a request, so the prompt still closes itself and isn't left up while the app
  // runs on.
  Stay();
}

Template MakeQuitPromptTemplate() {
  return {"QuitPrompt", [](GameObject& root) {
            root.AddComponent<RectTransform>()->StretchToParent();
            root.AddComponent<UIImage>()->color = hc::kShade;  // takes the taps meant for the list
            auto* prompt = root.AddComponent<UI_quitPrompt>();
            BackTakes(root, OnScreen(prompt, &UI_quitPrompt::Stay));
            RoundedImage* card =
                Panel(&root, "Card", kCenter, {0, 0}, {820, 560}, Color::White(), Color::Bytes(226, 234, 248), 56);
            GameObject* c = &card->gameObject();
            Text(c, "Title", kTop, {0, -110}, {760, 100}, UI_quitPrompt::kTitle, 68, hc::kInk);
            Text(c, "Line", kTop, {0, -210}, {760, 70}, "Your stars and cups are saved.", 42,
                 Color::Bytes(80, 92, 120), false);
            PushButton(c, "Stay", kBottom, {-175, 120}, {330, 150}, hc::kGreenTop, hc::kGreenBottom, "", "STAY", 60,
                       OnScreen(prompt, &UI_quitPrompt::Stay));
            PushButton(c, "Leave", kBottom, {175, 120}, {330, 150}, hc::kGreyTop, hc::kGreyBottom, "", "LEAVE", 60,
                       OnScreen(prompt, &UI_quitPrompt::Leave));
          }};
}

}  // namespace bf
