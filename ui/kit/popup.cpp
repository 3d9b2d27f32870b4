/*
 * Hangs a popup under the HUD's popupParent and gives it a BackHandler that reports the press as
 * handled.
 */
#include "ui/kit/popup.h"

#include "engine/core/game_object.h"
#include "engine/platform/back.h"
#include "ui/hud/ui_control.h"

namespace bf {

void AttachToPopupLayer(GameObject& screen) {
  UIControl* ui = UIControl::_instance;
  // A screen already in the layer is left alone, so repeated calls don't reparent it.
  if (ui && ui->popupParent && screen.parent() != ui->popupParent.Get()) screen.SetParent(ui->popupParent.Get(), false);
}

void BackTakes(GameObject& screen, std::function<void()> wayOut) {
  screen.AddComponent<BackHandler>()->onBack = [wayOut = std::move(wayOut)] {
    if (wayOut) wayOut();
    return true;
  };
}

}  // namespace bf
