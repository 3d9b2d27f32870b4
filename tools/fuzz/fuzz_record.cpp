// The stored player record: any text is read as the game reads it at start. A text that
// loads must save and load back to the same text, and the record's operations must hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/data_control.h"
#include "data/user_data.h"
#include "tools/fuzz/fuzz_check.h"

namespace {

bf::Clock FixedClock() {
  static const bf::DateTime now = *bf::DateTime::FromParts(2026, 12, 24, 20, 0, 0);
  return [] { return now; };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bf;
  const std::string text(reinterpret_cast<const char*>(data), size);
  UserData record(FixedClock());
  std::string why;
  if (!DataControl::ParseRecord(text, record, why)) {
    fuzz::CheckMessage(why);
    return 0;
  }
  // What play does to a record whatever it held.
  record.HasSkin("CUP_001");
  record.HasFace("FACE_001");
  record.GetProgress(0);
  record.AddProgress(7, 3);
  record.AddSkinViewCount("CUP_002", 1);
  record.AddFaceViewCount("FACE_002", 2147483647);
  record.CheckIncentiveInitCount();
  record.CheckInterstitialInitCount();
  const std::string saved = record.JsonToString();
  UserData again(FixedClock());
  if (!DataControl::ParseRecord(saved, again, why)) fuzz::Fault("a saved record does not load", why);
  if (again.JsonToString() != saved) fuzz::Fault("a saved record does not load back as itself", saved);
  if (again.GetProgress(7) != 3) fuzz::Fault("stars written are not read back", saved);
  return 0;
}
