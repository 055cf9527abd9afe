#include "ai/AICar.h"

namespace cs {

void AICar::describe(Fields<AICar>&) {}

}  // namespace cs
