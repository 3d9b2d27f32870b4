/*
 * Asks SocialControl for a rewarded video and pays inside its callback; without a SocialControl
 * nothing is shown and onPaid does not run.
 */
#include "ui/kit/free_gold.h"

#include "data/data_control.h"
#include "services/social_control.h"

namespace bf {

void ShowFreeGoldVideo(const std::string& placement, int gold, std::function<void()> onPaid) {
  SocialControl* social = SocialControl::_instance;
  if (!social) return;
  social->ShowRewarded([placement, gold, onPaid = std::move(onPaid)](bool rewarded) {
    if (!rewarded) return;
    if (SocialControl* s = SocialControl::_instance) {
      s->LogAttribution("ShowAD", "RewardAds", placement);
      s->LogAnalytics("ShowAD", "RewardAds", placement, true);
    }
    // The coins go in before the write, so the saved data includes them, and before onPaid reads
    // them.
    DataControl::USER_DATA.AddCoins(gold);
    if (DataControl* data = DataControl::_instance) data->WriteUserData();
    if (onPaid) onPaid();
  });
}

}  // namespace bf
