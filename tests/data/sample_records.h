// Stored records the data tests load.
#pragma once

namespace bf {

// A saved record as a real run writes it, with extra members inside the three objects.
inline constexpr const char* kRichRecord =
    R"({"vibeOn":false,"soundOff":true,"lastTryStage":41,)"
    R"("possesions":{"CUP_001":100,"CUP_B_003":2,"CUP_LEGEND_002":7,"oldCup":{"x":[1,2]}},)"
    R"("possesionsFace":{"FACE_001":100,"FACE_SLEEPY":0},)"
    R"("stars":{"0":3,"1":2,"12":1,"13":0,"note":"kept"},)"
    R"("coins":1234,"keys":3,"infinityRecord":123.5,"lastInfinifyRecord":0.10000000149011612,)"
    R"("currentSkin":"CUP_B_003","currentFace":"FACE_SLEEPY",)"
    R"("rewardedDateTime":"02/28/2026 23:59:59","incentiveVideoInitCount":17,)"
    R"("interstitialInitCount":-4,"gameInstalDate":"11/05/2025 07:08:09",)"
    R"("sessiontrace_IncentiveVideoInitializedDate":"03/01/2026 12:00:00",)"
    R"("sessiontrace_InterstitialVideoInitializedDate":"01/01/0001 00:00:00"})";

}  // namespace bf
