#include "PhysicsTestSupport.h"
