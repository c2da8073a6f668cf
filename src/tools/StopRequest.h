#pragma once
// The tools' stop requests (Ctrl+C during `orv --bundle`): their system-dependent code lives with
// the other platform code.
#include "platform/StopSignals.h"
