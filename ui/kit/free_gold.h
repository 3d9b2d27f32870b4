// The free-gold video every screen with a gold counter offers: a rewarded video that, once
// watched to the end, pays its gold, says where it was watched ("ShowAD", "RewardAds" =
// `placement`, both channels) and saves. The pay comes even when the screen is gone by then.
#pragma once
#include <functional>
#include <string>

namespace bf {

// `onPaid` runs after the gold is in (a screen refreshes its counter; it checks it still exists).
void ShowFreeGoldVideo(const std::string& placement, int gold, std::function<void()> onPaid);

}  // namespace bf
