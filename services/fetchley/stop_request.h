// SIGTERM and SIGINT ask the service loop to stop: after the pass in hand, or at once while it sleeps.
#pragma once

#include <chrono>

namespace fetchley {

// Installs the handlers of SIGTERM and SIGINT, which only set the request.
void InstallStopSignals();

bool StopRequested();
void RequestStop();
void ClearStopRequest();

// Sleeps `duration` on the process clock in short slices; false when a stop was requested before or during it.
bool SleepUnlessStopped(std::chrono::milliseconds duration);

}  // namespace fetchley
