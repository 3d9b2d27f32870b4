// Removes its object a fixed time after it starts (splash effects).
#pragma once
#include "engine/core/component.h"

namespace bf {

class killInSec : public Copyable<killInSec> {
 public:
  float killTime = 3;
  void OnStart() override { StartRoutine(Run()); }

 private:
  Routine Run();
};

}  // namespace bf
